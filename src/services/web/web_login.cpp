#include "services/web/web_login.h"

#include "foundation/net/url.h"
#include "foundation/text/format.h"
#include "services/settings/settings.h"

namespace qel {

std::wstring BuildWebLoginUrl(std::wstring_view redirect, std::wstring_view passport, uint32_t game_code,
                              std::wstring_view hand_off)
{
    constexpr size_t kLongestRedirect = 2083;
    const std::wstring escaped = EscapeUrlComponent(redirect);
    if (escaped.empty() || escaped.size() > kLongestRedirect)
        return {};

    // Every value escaped: a token holding "&" or "#" would otherwise add parameters or cut them off.
    return Format(L"%s/login/page/loginmes.aspx?redirect=%s&Passport=%s&maskGameCode=%d&M3VT=%s",
                  GetSetting(Setting::WebLoginUrl), escaped, EscapeUrlComponent(passport), game_code,
                  EscapeUrlComponent(hand_off));
}

} // namespace qel
