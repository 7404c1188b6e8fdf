#include "services/web/launcher_api.h"

#include "foundation/json/json.h"
#include "foundation/text/format.h"
#include "services/settings/settings.h"

namespace qel {
namespace {

template <typename Key>
std::wstring BuildLauncherApiUrl(std::wstring_view endpoint, const Key& key)
{
    return Format(L"%s/%s/%s", GetSetting(Setting::LauncherApiUrl), endpoint, key);
}

/// The API's own form of the header, blank lines after it included.
std::wstring MakeJsonContentTypeHeader()
{
    return L"Content-Type: application/json\r\n\r\n\r\n";
}

} // namespace

Result<HttpAnswer> LauncherApiGetGameInfo(std::wstring_view key)
{
    return WinHTTPGet(BuildLauncherApiUrl(L"game-info", key));
}

Result<HttpAnswer> LauncherApiGetMaintenanceInfo(uint32_t game_code)
{
    return WinHTTPGet(BuildLauncherApiUrl(L"game-maintenance-info", game_code));
}

Result<HttpAnswer> LauncherApiGetPatchUrl(uint32_t game_code, HANDLE cancel)
{
    return WinHTTPGet(BuildLauncherApiUrl(L"patch-url", game_code), cancel);
}

Result<HttpAnswer> LauncherApiPostPatchUrl(uint32_t game_code, std::wstring_view patch_url, HANDLE cancel)
{
    // The location is escaped: a quote or a backslash in it would otherwise break the document or add to it.
    return WinHTTPPost(BuildLauncherApiUrl(L"patch-url", game_code), MakeJsonContentTypeHeader(),
                       Format(L"{\"patchData\" : %s}", JsonValue(patch_url).ToText()), cancel);
}

} // namespace qel
