#include "engine/lists/file_list.h"

#include "engine/job/job_state.h"
#include "engine/lists/list_text.h"
#include "foundation/files/file.h"
#include "foundation/text/display.h"
#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr int32_t kDeltasInVersion200 = 2;

/// No patch file's name outgrows its path by more than ".<index>.<checksum>.<checksum>.delta".
constexpr size_t kLongestPatchSuffix = 35;

ListVersion ReadHeader(std::wstring_view line)
{
    const ListVersion version{ParseListHeader(line)};
    const bool known = version == ListVersion::V200 || version == ListVersion::V300 || version == ListVersion::V400;
    return known ? version : ListVersion::None;
}

/// The seven fields that every file line starts with, the path as the line has it. Empty when they run short or the
/// path is too long.
std::optional<FileListEntry> ReadFileFields(ListFields& fields, ListVersion version)
{
    const std::wstring_view name = fields.Text();
    if (name.empty() || name.size() > kMaxListedNameLength)
        return std::nullopt;

    // The older lists also name the whole-file patch, but its name follows from the path.
    if (version != ListVersion::V400)
        fields.Text();

    FileListEntry entry;
    entry.path = name;
    entry.checksum = fields.Number32();
    entry.size = fields.Number64();
    entry.packed_size = fields.Number64();
    if (version == ListVersion::V400)
        entry.packed_checksum = fields.Number32();
    entry.time.dwHighDateTime = fields.Number32();
    entry.time.dwLowDateTime = fields.Number32();

    if (!fields.Ok())
        return std::nullopt;
    return entry;
}

std::vector<DeltaInfo> ReadDeltaFields(ListFields& fields, ListVersion version)
{
    const int32_t count = version == ListVersion::V200 ? kDeltasInVersion200 : static_cast<int32_t>(fields.Number32());

    std::vector<DeltaInfo> deltas;
    for (int32_t i = 0; i < count && fields.Ok(); ++i)
    {
        DeltaInfo& delta = deltas.emplace_back();
        delta.base_checksum = fields.Number32();
        delta.delta_size = fields.Number64();
        if (version == ListVersion::V400)
            delta.delta_checksum = fields.Number32();
    }
    return deltas;
}

bool PatchNamesFit(ListVersion version, const FileListEntry& entry)
{
    if (entry.path.size() + kLongestPatchSuffix <= kMaxListedNameLength)
        return true;

    // The last delta that is offered has the longest name. Before version 400, a base of 0 marks an empty place.
    auto last = static_cast<uint32_t>(entry.deltas.size());
    while (version != ListVersion::V400 && last > 0 && entry.deltas[last - 1].base_checksum == 0)
        --last;
    return PatchFileName(version, entry, last).size() <= kMaxListedNameLength;
}

std::optional<FileListEntry> ReadEntry(std::wstring_view line, ListVersion version)
{
    ListFields fields(line);
    std::optional<FileListEntry> entry = ReadFileFields(fields, version);
    if (!entry)
        return std::nullopt;

    entry->deltas = ReadDeltaFields(fields, version);

    // The line ends in a patch kind, which must be there but isn't believed: the local file decides the kind.
    fields.Text();

    if (!fields.Ok())
        return std::nullopt;
    return entry;
}

} // namespace

std::optional<FileList> ParseFileList(std::wstring_view text, FileListFault& fault, NameGate* gate)
{
    const std::wstring_view header = TakeListLine(text);
    FileList list{ReadHeader(header), {}};
    if (list.version == ListVersion::None)
    {
        fault = {.in_header = true, .line = std::wstring(header)};
        return std::nullopt;
    }

    std::wstring_view faulty_line;
    NameGate own_gate({}, 0);
    NameGate& names = gate ? *gate : own_gate;
    for (std::wstring_view line = TakeListLine(text); !line.empty(); line = TakeListLine(text))
    {
        std::optional<FileListEntry> entry = ReadEntry(line, list.version);
        if (!entry)
        {
            faulty_line = line;
            continue;
        }
        const Verdict<std::wstring> name = names.Add(entry->path);
        if (name)
            entry->path = *name;
        if (!name || !PatchNamesFit(list.version, *entry))
        {
            faulty_line = line;
            if (!name && name.Refusal().fault == NameFault::Twin)
                fault.same_file.emplace(name.Refusal().reached, name.Refusal().name);
        }
        else
        {
            list.entries.push_back(std::move(*entry));
        }
    }

    if (faulty_line.empty())
        return list;
    fault.line = faulty_line;
    return std::nullopt;
}

std::optional<FileList> ReadFileList(ByteView bytes, NameGate* gate)
{
    FileListFault fault;
    std::optional<FileList> list = ParseFileList(DecodeFileList(bytes), fault, gate);
    if (!list)
        FailWithListFault(fault, L"Cannot parse files.nfo!", L"names of files.nfo");
    return list;
}

std::wstring DecodeFileList(ByteView bytes)
{
    return AnsiToWide(AsText(bytes));
}

void FailWithListFault(const FileListFault& fault, const std::wstring& unreadable, std::wstring_view names_of)
{
    if (!fault.in_header)
        Job().Log(L"%s", unreadable);
    if (fault.same_file)
        Job().Log(L"Two %s reach one file : %s / %s", names_of, fault.same_file->first, fault.same_file->second);
    Job().Fail(ErrorResult::BadList);
    Job().Log(L"Error Line : %s", fault.line);
}

bool HasListedSizeAndTime(const FileInfo& local, const FileListEntry& entry)
{
    const bool has_time = entry.time.dwHighDateTime != 0 || entry.time.dwLowDateTime != 0;
    return local.size == entry.size && has_time && IsSameFileTime(local.last_write, entry.time);
}

FileListMap ParseFileListText(std::wstring_view text)
{
    const ListVersion version = ReadHeader(TakeListLine(text));
    if (version != ListVersion::V200 && version != ListVersion::V400)
        return {};

    FileListMap files;
    NameGate names({}, 0);
    for (std::wstring_view line = TakeListLine(text); !line.empty(); line = TakeListLine(text))
    {
        ListFields fields(line);
        const std::optional<FileListEntry> entry = ReadFileFields(fields, version);
        const std::optional<Verdict<std::wstring>> path = entry ? std::optional(names.Add(entry->path)) : std::nullopt;
        if (!path || !*path)
            return {};
        files.emplace(**path, FileRecord{**path, entry->checksum, entry->size, entry->time});
    }
    return files;
}

std::wstring PatchFileName(ListVersion version, const FileListEntry& entry, uint32_t delta_index)
{
    if (version != ListVersion::V400)
        return delta_index == 0 ? entry.path + L".gz" : Format(L"%s.delta%d", entry.path, delta_index);
    if (delta_index == 0)
        return Format(L"%s.%08x.zrgz", entry.path, entry.checksum);

    const uint32_t base_checksum = entry.deltas[delta_index - 1].base_checksum;
    return Format(L"%s.%d.%08x.%08x.delta", entry.path, delta_index, base_checksum, entry.checksum);
}

bool FailListDownload(const Failure& why)
{
    if (why.result != ErrorResult::UntoldLength)
        return Job().Fail(ErrorResult::Download, static_cast<int32_t>(why.detail));

    Job().Log(L"The download server tells no length of its files: it must send Content-Length with every list and "
              L"patch file, also in answer to HEAD");
    return Job().Fail(ErrorResult::UntoldLength);
}

std::wstring LocationUrl(std::wstring_view location, std::wstring_view name)
{
    return Format(L"%s/%s", TrimRight(location, L"/"), name);
}

Result<RemoteFileHead> AskFileListHead(std::wstring_view url, const TransferOptions& options)
{
    return GetRemoteFileLastModified(url, options, HeadRequest::Head);
}

FILETIME ToFileTime(const SYSTEMTIME& time)
{
    FILETIME converted{};
    return SystemTimeToFileTime(&time, &converted) ? converted : FILETIME{};
}

bool IsSameFileTime(const FILETIME& first, const FILETIME& second)
{
    constexpr DWORD kTwoSeconds = 20'000'000;
    const auto [earlier, later] = std::minmax(first.dwLowDateTime, second.dwLowDateTime);
    return first.dwHighDateTime == second.dwHighDateTime && later - earlier < kTwoSeconds;
}

} // namespace qel
