#include "engine/lists/file_list_cache.h"

#include "engine/lists/state_file.h"
#include "foundation/codec/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/json/json.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/display.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "games/reserved_names.h"

namespace qel {
namespace {

constexpr wchar_t kTimeMember[] = L"last_modified_time";
constexpr wchar_t kContentMember[] = L"nfo_content";
constexpr wchar_t kSizeMember[] = L"nfo_size";
constexpr wchar_t kChecksumMember[] = L"nfo_checksum";

constexpr WORD SYSTEMTIME::*kTimeTextOrder[] = {
    &SYSTEMTIME::wYear, &SYSTEMTIME::wMonth,  &SYSTEMTIME::wDay,    &SYSTEMTIME::wDayOfWeek,
    &SYSTEMTIME::wHour, &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond, &SYSTEMTIME::wMilliseconds,
};

/// The bytes of a list that an earlier launcher recorded: it decoded them as UTF-8 wherever they were valid UTF-8,
/// and in the code page only where they were not.
Bytes BytesOfEarlierRecord(std::wstring_view text)
{
    if (const std::optional<std::string> ansi = WideToAnsiExactly(text); ansi && !IsValidUtf8(AsBytes(*ansi)))
        return Bytes(ansi->begin(), ansi->end());
    return Utf16ToUtf8(text);
}

/// The release that the bytes of a list are, with `time`.
FileListCache RecordOf(const SYSTEMTIME& time, ByteView bytes)
{
    return {time, DecodeFileList(bytes), bytes.size(), Adler32(bytes)};
}

uint32_t TimeStep(const SYSTEMTIME& time)
{
    return ToFileTime(time).dwHighDateTime;
}

} // namespace

std::wstring FileListCache::ToJson() const
{
    const JsonValue json = JsonObject{{kTimeMember, SystemTimeToText(last_modified_time)},
                                      {kContentMember, nfo_content},
                                      {kSizeMember, nfo_size},
                                      {kChecksumMember, nfo_checksum}};
    return json.ToText(JsonStyle::Pretty);
}

FileListCache FileListCache::FromJson(std::wstring_view json)
{
    const JsonValue cache = JsonValue::Parse(json).value_or(JsonValue());
    const std::optional<std::wstring> time = cache[kTimeMember].AsString();
    std::optional<std::wstring> content = cache[kContentMember].AsString();
    if (!time || !content)
        return {};

    const std::optional<int64_t> size = cache[kSizeMember].AsInt64();
    const std::optional<uint32_t> checksum = cache[kChecksumMember].AsUint();
    if (!size || *size < 0 || !checksum)
        return RecordOf(TextToSystemTime(*time), BytesOfEarlierRecord(*content));
    return {TextToSystemTime(*time), std::move(*content), static_cast<uint64_t>(*size), *checksum};
}

bool IsDated(const FileListCache& release)
{
    return TimeStep(release.last_modified_time) != 0;
}

bool IsRecordedRelease(const FileListCache& recorded, const FileListCache& served)
{
    if (recorded.nfo_content.empty() || recorded.nfo_size != served.nfo_size ||
        recorded.nfo_checksum != served.nfo_checksum)
        return false;
    return !IsDated(recorded) || !IsDated(served) ||
           TimeStep(recorded.last_modified_time) == TimeStep(served.last_modified_time);
}

bool IsLaterRelease(const FileListCache& recorded, const SYSTEMTIME& served_time)
{
    return TimeStep(served_time) > TimeStep(recorded.last_modified_time);
}

std::wstring WorkFolderName(const FileListCache& release)
{
    if (IsDated(release))
        return FormatFolderStamp(release.last_modified_time);
    return Format(L"list-%08x-%I64u", release.nfo_checksum, release.nfo_size);
}

std::wstring SystemTimeToText(const SYSTEMTIME& time)
{
    std::vector<std::wstring> numbers;
    for (const auto member : kTimeTextOrder)
        numbers.push_back(Format(L"%u", time.*member));
    return Join(numbers, L" ");
}

SYSTEMTIME TextToSystemTime(std::wstring_view text)
{
    const std::vector<std::wstring_view> numbers = SplitNonEmpty(text, kWhiteSpace);

    SYSTEMTIME time{};
    for (size_t i = 0; i < std::min(numbers.size(), std::size(kTimeTextOrder)); ++i)
        time.*kTimeTextOrder[i] = ParseNumber<WORD>(numbers[i]).value_or(0);
    return time;
}

FileListCache LoadFileListCache(uint32_t game_code, const std::wstring& folder)
{
    return FileListCache::FromJson(LoadStateText(GameStatePath(folder, OwnFile::FileListCache, game_code)));
}

bool SaveFileListCache(uint32_t game_code, const std::wstring& folder, const FileListCache& cache)
{
    return SaveStateText(GameStatePath(folder, OwnFile::FileListCache, game_code), cache.ToJson());
}

void DeleteOldFileListCache(uint32_t game_code, const std::wstring& folder)
{
    RemoveFile(GameStatePath(folder, OwnFile::OldFileListCache, game_code));
}

FileListMap LoadCachedFileList(uint32_t game_code, const std::wstring& folder)
{
    return ParseFileListText(LoadFileListCache(game_code, folder).nfo_content);
}

std::vector<FileListEntry> ListRecordedFiles(const FileListCache& recorded)
{
    FileListFault fault;
    std::optional<FileList> list = ParseFileList(recorded.nfo_content, fault);
    return list ? std::move(list->entries) : std::vector<FileListEntry>();
}

FileListCache FetchRemoteFileList(const std::wstring& location)
{
    const std::wstring url = LocationUrl(location, kFileListName);
    const Result<RemoteFileHead> remote = AskFileListHead(url);
    if (!remote)
        return {};

    // The time must be the one of the answer that brought the bytes.
    const Result<HttpAnswer> answer = HttpGetWholeFile(url, *remote, {}, kMaxFileListSize);
    if (!answer || !http_status::CarriesFile(answer->status))
        return {};
    return MakeFileListCache(answer->last_modified, answer->body);
}

FileListCache MakeFileListCache(const std::optional<SYSTEMTIME>& last_modified, ByteView bytes)
{
    FileListCache release = MakeCacheOfReadList(last_modified, bytes);

    // A hotel's login page also comes with status 200, and a list that names no file is no release.
    FileListFault fault;
    const std::optional<FileList> list = ParseFileList(release.nfo_content, fault);
    if (!list || list->entries.empty())
        return {};
    return release;
}

FileListCache MakeCacheOfReadList(const std::optional<SYSTEMTIME>& last_modified, ByteView bytes)
{
    return RecordOf(last_modified.value_or(SYSTEMTIME{}), bytes);
}

} // namespace qel
