#include "login/services/ticket.h"

#include "foundation/json/json.h"
#include "foundation/net/http_client.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/settings/settings.h"

#include <algorithm>

namespace qel {

namespace {

constexpr uint32_t kUnauthorized = 401;
constexpr uint32_t kForbidden = 403;

struct Refusal
{
    uint32_t status;
    int32_t code;
    Text message;
};

constexpr Refusal kRefusals[] = {
    {kUnauthorized, -9, Text::TicketTokenInvalid},
    {kUnauthorized, -22, Text::TicketTokenExpired},
    {kUnauthorized, 14, Text::TicketSignedOut},
    {kUnauthorized, 1204, Text::TicketAccountUnknown},
    {kUnauthorized, 1301, Text::TicketAccountDormant},
    {kUnauthorized, 1900, Text::TicketTermsNotAccepted},
    {kUnauthorized, 2003, Text::TicketPasswordChanged},
    {kUnauthorized, 2012, Text::TicketAccountRestricted},
    {kUnauthorized, 2013, Text::TicketAccountProtected},
    {kUnauthorized, 2019, Text::TicketAccountProtected},
    {kUnauthorized, 2020, Text::TicketAccountClosing},
    {kUnauthorized, 2403, Text::TicketNeedsVerification},
    {kUnauthorized, 2999, Text::TicketAuthenticationFailed},
    {kForbidden, 18, Text::TicketGameNotAllowed},
};

Result<HttpAnswer> Exchange(const std::wstring& web_token, const std::wstring& game_id)
{
    // The web token is a login: it never crosses a network in the clear, and can't be allowed to end its header.
    const std::optional<Url> api = ParseUrl(GetSetting(Setting::PublicApiUrl));
    if (!api || !(api->IsSecure() || api->IsLoopback()) || std::ranges::any_of(web_token, IsControlCharacter))
        return Failure{L"PublicApiUrl", ERROR_INVALID_PARAMETER};

    CHTTPClient client;
    if (!client.Open() || !client.Connect(*api))
        return Failure{L"Connect", client.LastError()};

    const std::string body = "{\"gid\": " + JsonValue(game_id).ToUtf8() + "}";
    return client.SendRequest({
        .method = L"POST",
        .path = api->path + L"/uvo/live/public/v1/issue/ticket/by-web-token",
        .headers = {{L"Content-Type", L"application/json"}, {L"x-uvo-web-token", web_token}},
        .body = Bytes(body.begin(), body.end()),
    });
}

} // namespace

std::wstring IssueTicketByWebToken(const std::wstring& web_token, const std::wstring& game_id,
                                   LoginPromptInterface& prompt)
{
    const Result<HttpAnswer> response = Exchange(web_token, game_id);
    const uint32_t status = response ? response->status : 0;
    const std::string_view reply = response ? response->Utf8Text() : std::string_view();
    if (status != http_status::kOk)
    {
        ReportTicketError(status, reply, prompt);
        return {};
    }
    return JsonValue::Parse(reply).value_or(JsonValue())[L"ticket"].StringOrEmpty();
}

void ReportTicketError(uint32_t status, std::string_view reply, LoginPromptInterface& prompt)
{
    const int32_t code = JsonValue::Parse(reply).value_or(JsonValue())[L"error"][L"code"].AsInt().value_or(0);
    const auto refusal =
        std::ranges::find_if(kRefusals, [&](const Refusal& row) { return row.status == status && row.code == code; });

    const std::wstring message = refusal == std::end(kRefusals) ? std::wstring() : LoadString(refusal->message);
    prompt.ShowMessage(message.empty() ? Format(LoadString(Text::TicketFailed), code) : message);
}

} // namespace qel
