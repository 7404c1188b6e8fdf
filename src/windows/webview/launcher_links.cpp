#include "windows/webview/launcher_links.h"

#include "foundation/base/thread.h"
#include "foundation/json/json.h"
#include "foundation/net/http_client.h"
#include "foundation/net/url.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "services/settings/settings.h"

namespace qel {
namespace {

bool IsKeyCharacter(wchar_t character)
{
    return character < 0x80 && iswalnum(character);
}

std::optional<std::wstring> FindValue(std::wstring_view link, std::wstring_view key)
{
    const auto query = ParseUrlQuery(link);
    const auto found = query.find(key);
    return found == query.end() ? std::nullopt : std::optional(found->second);
}

/// Empty on any failure.
std::string RequestQorPopupPlacement(const std::wstring& serial_text, const std::wstring& service_id,
                                     Placement placement)
{
    const std::wstring access_key = GetSetting(Setting::PlacementAccessKey);
    const std::wstring secret_key = GetSetting(Setting::PlacementSecretKey);
    const std::optional<Url> service = ParseUrl(GetSetting(Setting::PlacementUrl));
    CHTTPClient client;
    if (access_key.empty() || secret_key.empty() || !service || !client.Open() || !client.Connect(*service))
        return {};

    const std::wstring body =
        Format(LR"({  "placementIdx" : %d,  "memberType"   : "ZRSN",  "serviceId"    : %s,  "memberSN"     : %s})",
               placement, JsonValue(service_id).ToText(), JsonValue(serial_text).ToText());
    const Result<HttpAnswer> response = client.SendRequest({
        .method = L"POST",
        .path = L"/contents/target/getList",
        .headers = {{L"accessKey", access_key}, {L"secretKey", secret_key}, {L"Content-Type", L"application/json"}},
        .body = Utf16ToUtf8(body),
    });
    return response && response->status == http_status::kOk ? std::string(response->Utf8Text()) : std::string();
}

} // namespace

bool IsWebViewLink(std::wstring_view link)
{
    return StartsWithNoCase(link, L"webview://");
}

bool IsQorLink(std::wstring_view link)
{
    return StartsWithNoCase(link, L"qor://");
}

std::map<std::wstring, std::wstring, std::less<>> ParseUrlQuery(std::wstring_view link)
{
    std::map<std::wstring, std::wstring, std::less<>> query;
    for (const std::wstring_view pair : Split(link, L'&'))
    {
        size_t equals = pair.find(L'=', 1);
        while (equals != pair.npos && !IsKeyCharacter(pair[equals - 1]))
            equals = pair.find(L'=', equals + 1);
        if (equals == pair.npos || equals + 1 == pair.size())
            continue;

        size_t start = equals;
        while (start > 0 && IsKeyCharacter(pair[start - 1]))
            --start;
        query[std::wstring(pair.substr(start, equals - start))] = pair.substr(equals + 1);
    }
    return query;
}

std::optional<std::wstring> GetWebViewLinkUrl(std::wstring_view link)
{
    const std::optional<std::wstring> value = FindValue(link, L"url");
    return value ? std::optional(PercentDecode(*value)) : std::nullopt;
}

std::wstring GetQorAlternativeUrl(std::wstring_view link)
{
    return PercentDecode(FindValue(link, L"alternativeUrl").value_or(std::wstring()));
}

std::optional<QorPopupInfo> GetQorPopupInfo(std::wstring_view link, const std::wstring& serial_text,
                                            Placement placement)
{
    // The page only dresses a window that the player waits for: a silent service gets a few seconds.
    constexpr Milliseconds kLongestWait = 5s;
    const std::optional<std::wstring> service_id = FindValue(link, L"serviceId");
    if (!service_id)
        return std::nullopt;
    const std::optional<std::string> reply =
        RunWithin<std::string>(kLongestWait, [serial_text, service_id = *service_id, placement] {
            return RequestQorPopupPlacement(serial_text, service_id, placement);
        });
    return reply ? ParseQorPopupInfo(*reply) : std::nullopt;
}

std::optional<QorPopupInfo> ParseQorPopupInfo(std::string_view reply)
{
    const std::optional<JsonValue> document = JsonValue::Parse(reply);
    if (!document || document->Items().empty())
        return std::nullopt;

    const JsonValue& first = document->Items().front();
    const std::optional<std::wstring> url = first[L"PopupUrl"].AsString();
    const std::optional<int32_t> width = first[L"Width"].AsInt();
    const std::optional<int32_t> height = first[L"Height"].AsInt();
    if (!url || !width || !height)
        return std::nullopt;
    return QorPopupInfo{*url, *width, *height};
}

} // namespace qel
