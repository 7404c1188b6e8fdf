#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

// A game's panel address may be one of two links of the launcher's own: "webview://…?url=" names a page that is to be
// the whole window, and "qor://…?serviceId=&alternativeUrl=" has the popup-placement service choose the page.

bool IsWebViewLink(std::wstring_view link);
bool IsQorLink(std::wstring_view link);

/// Every "key=value" anywhere in the link, undecoded. A key is letters and digits; a value isn't empty, and ends at
/// "&".
std::map<std::wstring, std::wstring, std::less<>> ParseUrlQuery(std::wstring_view link);

/// Empty when the link has no "url"; an empty text when that doesn't decode.
std::optional<std::wstring> GetWebViewLinkUrl(std::wstring_view link);
std::wstring GetQorAlternativeUrl(std::wstring_view link);

enum class Placement : int32_t
{
    InstallPanel = 3,
    PatchPanel = 4,
};

struct QorPopupInfo
{
    std::wstring popup_url;
    int32_t width = 0;
    int32_t height = 0;
};

/// Asks the popup-placement service, and blocks meanwhile, five seconds at most. Empty on any failure, and while its
/// keys aren't set.
std::optional<QorPopupInfo> GetQorPopupInfo(std::wstring_view link, const std::wstring& serial_text,
                                            Placement placement);
std::optional<QorPopupInfo> ParseQorPopupInfo(std::string_view reply);

} // namespace qel
