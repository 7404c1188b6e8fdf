#include "engine/lists/file_list_cache.h"

#include "engine/lists/state_file.h"
#include "foundation/files/file_system.h"
#include "foundation/json/json.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "games/reserved_names.h"

namespace qel {
namespace {

constexpr wchar_t kTimeMember[] = L"last_modified_time";
constexpr wchar_t kContentMember[] = L"nfo_content";

constexpr WORD SYSTEMTIME::*kTimeTextOrder[] = {
    &SYSTEMTIME::wYear, &SYSTEMTIME::wMonth,  &SYSTEMTIME::wDay,    &SYSTEMTIME::wDayOfWeek,
    &SYSTEMTIME::wHour, &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond, &SYSTEMTIME::wMilliseconds,
};

} // namespace

std::wstring FileListCache::ToJson() const
{
    const JsonValue json =
        JsonObject{{kTimeMember, SystemTimeToText(last_modified_time)}, {kContentMember, nfo_content}};
    return json.ToText(JsonStyle::Pretty);
}

FileListCache FileListCache::FromJson(std::wstring_view json)
{
    const JsonValue cache = JsonValue::Parse(json).value_or(JsonValue());
    const std::optional<std::wstring> time = cache[kTimeMember].AsString();
    std::optional<std::wstring> content = cache[kContentMember].AsString();
    if (!time || !content)
        return {};
    return {TextToSystemTime(*time), std::move(*content)};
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

std::vector<FileListEntry> LoadRecordedFiles(uint32_t game_code, const std::wstring& folder)
{
    FileListFault fault;
    std::optional<FileList> list = ParseFileList(LoadFileListCache(game_code, folder).nfo_content, fault);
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
    FileListCache cache = MakeCacheOfReadList(last_modified, bytes);

    // A hotel's login page also comes with status 200, and a list that names no file is no release.
    FileListFault fault;
    const std::optional<FileList> list = ParseFileList(cache.nfo_content, fault);
    if (!list || list->entries.empty())
        return {};
    return cache;
}

FileListCache MakeCacheOfReadList(const std::optional<SYSTEMTIME>& last_modified, ByteView bytes)
{
    return {last_modified.value_or(SYSTEMTIME{}), IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : AnsiToWide(AsText(bytes))};
}

} // namespace qel
