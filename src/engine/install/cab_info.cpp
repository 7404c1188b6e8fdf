#include "engine/install/cab_info.h"

#include "engine/job/job_state.h"
#include "engine/lists/list_text.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/display.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "games/name_gate.h"

namespace qel {
namespace {

// Room for a hundred thousand parts.
constexpr uint64_t kMaxListSize = 16 * kMiB;

} // namespace

std::optional<std::wstring> ReadEmbeddedText(File& file, uint64_t offset, uint64_t length)
{
    const std::optional<uint64_t> size = file.Size();
    if (!size)
        return std::nullopt;
    if (length == 0)
        length = *size;
    if (offset > *size || length > *size - offset)
    {
        SetLastError(ERROR_HANDLE_EOF);
        return std::nullopt;
    }
    if (length > kMaxListSize)
    {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return std::nullopt;
    }

    Bytes bytes(static_cast<size_t>(length));
    if (!file.ReadAt(offset, bytes))
        return std::nullopt;
    return AnsiToWide(AsText(bytes));
}

std::optional<std::vector<FileRecord>> ParseCabInfo(std::wstring_view text, FileListFault& fault)
{
    std::wstring_view line = TakeListLine(text);
    if (ParseListHeader(line) == 0)
    {
        fault = {.in_header = true, .line = std::wstring(line)};
        return std::nullopt;
    }

    std::vector<FileRecord> records;
    FileNameSet names;
    while (!(line = TakeListLine(text)).empty())
    {
        ListFields fields(line);
        const std::optional<std::wstring> name = NameGate::Clean(fields.Text());
        const uint32_t checksum = fields.Number32();
        const uint64_t size = fields.Number64();
        if (!fields.Ok() || !name || name->size() > kMaxListedNameLength)
        {
            fault = {.line = std::wstring(line)};
            return std::nullopt;
        }
        if (std::optional<std::wstring> earlier = names.Add(*name))
        {
            fault = {.line = std::wstring(line), .same_file = std::pair(std::move(*earlier), *name)};
            return std::nullopt;
        }
        records.push_back({.name = *name, .checksum = checksum, .size = size});
    }
    return records;
}

std::optional<std::vector<FileRecord>> ReadCabInfo(const std::wstring& path, uint64_t offset, uint64_t length)
{
    Job().SetStage(Stage::ReadingCabinetInfo);
    File file = File::Open(path, File::Mode::Read);
    if (!file)
    {
        const DWORD error = GetLastError();
        Job().Log(L"Cannot open cab info(%s) error code = %d, %s", path, error, GetSystemErrorText(error));
        Job().Fail(ErrorResult::CreateFile, error);
        return std::nullopt;
    }

    const std::optional<std::wstring> text = ReadEmbeddedText(file, offset, length);
    if (!text)
    {
        const DWORD error = GetLastError();
        Job().Log(L"Cannot read files.nfo! error code = %d, %s", error, GetSystemErrorText(error));
        Job().Fail(ErrorResult::ReadFile, error);
        return std::nullopt;
    }

    FileListFault fault;
    std::optional<std::vector<FileRecord>> records = ParseCabInfo(*text, fault);
    if (!records)
        FailWithListFault(fault, Format(L"Cannot parse %s", path), L"parts of the list");
    return records;
}

bool ListsCabinets(const std::vector<FileRecord>& parts)
{
    return !parts.empty() && EndsWithNoCase(parts.front().name, L".cab");
}

} // namespace qel
