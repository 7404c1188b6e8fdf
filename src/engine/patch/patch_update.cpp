#include "engine/patch/patch_update.h"

#include "engine/lists/file_list_cache.h"
#include "engine/patch/patch_locations.h"
#include "engine/patch/restore_flag.h"
#include "foundation/net/remote_file.h"
#include "services/web/launcher_api.h"

namespace qel {
namespace {

std::wstring LastLocation(const std::wstring& locations)
{
    if (!HasSeveralLocations(locations))
        return locations;

    const std::vector<std::wstring> patched = SplitPatchUrls(locations, {});
    return patched.empty() ? std::wstring() : patched.back();
}

} // namespace

PatchCheckResult CheckPatchUpdate(uint32_t game_code, const std::wstring& folder)
{
    const FileListCache cache = LoadFileListCache(game_code, folder);
    if (cache.nfo_content.empty())
        return {};

    const std::wstring url = QueryPatchUrl(game_code);
    if (url.empty())
        return {};

    const Result<RemoteFileHead> remote = AskFileListHead(LocationUrl(url, kFileListName));
    if (!remote)
        return {false, url};
    if (remote->last_modified && IsDated(cache))
        return {IsLaterRelease(cache, *remote->last_modified), url};

    // A release that came without a time is known by its list's bytes, which must then be fetched.
    const FileListCache served = FetchRemoteFileList(url);
    return {!served.nfo_content.empty() && !IsRecordedRelease(cache, served), url};
}

std::wstring QueryPatchUrl(uint32_t game_code)
{
    const Result<HttpAnswer> answer = LauncherApiGetPatchUrl(game_code);
    if (!answer || answer->status != http_status::kOk)
        return {};
    std::wstring location = answer->Text();
    return location == L"None" ? std::wstring() : location;
}

StorePatchUrlResult StorePatchUrl(uint32_t game_code, const std::wstring& locations, const std::wstring& folder,
                                  const FileListCache& applied)
{
    // The publisher may have released again while the patch ran: what the server serves now is not what the game
    // holds, and the next update check must find it. An empty cache would switch that check off, so a failed fetch
    // leaves the old one.
    const std::wstring location = LastLocation(locations);
    const FileListCache cache = applied.nfo_content.empty() ? FetchRemoteFileList(location) : applied;
    if (!cache.nfo_content.empty())
        SaveFileListCache(game_code, folder, cache);

    DeleteOldFileListCache(game_code, folder);
    DeleteRestoreFlag(game_code, folder);
    // Posting nothing would erase the game's location at the web API.
    if (location.empty())
        return {};

    const Result<HttpAnswer> answer = LauncherApiPostPatchUrl(game_code, location);
    if (!answer)
        return {.stored = false, .status = static_cast<uint32_t>(answer.Why().detail)};
    return {.stored = answer->status == http_status::kOk, .status = answer->status};
}

} // namespace qel
