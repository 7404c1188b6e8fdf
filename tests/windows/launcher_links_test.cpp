/*
 * Checks how the launcher reads its own links and the placement service's reply. The first two
 * tests only parse text. The last asks a sandboxed service, and its order matters: settings stay
 * in force from step to step, so it begins without keys, then sets them, and ends with a failing
 * and a silent service.
 */
#include "windows/webview/launcher_links.h"

#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

TEST(LauncherLinks, AreKnownByTheirSchemeAndGiveTheirPage)
{
    // The scheme matches in any case, but has to stand at the very start and be followed by both
    // slashes.
    EXPECT_TRUE(IsWebViewLink(L"WebView://x") && IsQorLink(L"QOR://x"));
    EXPECT_FALSE(IsWebViewLink(L" webview://x") || IsWebViewLink(L"xwebview://") || IsQorLink(L"qor:/"));

    // The last url wins, and its name must be in lower case. A plus stays a plus. A broken escape
    // or an encoded null gives an empty address, whereas an empty value counts as no address.
    const std::pair<std::wstring, std::optional<std::wstring>> cases[] = {
        {L"url=https%3A%2F%2Fa%2Fb?c=d", L"https://a/b?c=d"},
        {L"url=a&url=b", L"b"},
        {L"my_url=page", L"page"},
        {L"?=&-=url=a", L"a"},
        {L"url=%E2%82%AC+%2B", L"€++"},
        {L"url=a%4", L""},
        {L"url=a%00", L""},
        {L"url=a%zz", L""},
        {L"URL=a", std::nullopt},
        {L"url=&x=1", std::nullopt},
        {L"x=url=a", std::nullopt},
    };
    for (const auto& [query, url] : cases)
        EXPECT_EQ(GetWebViewLinkUrl(L"webview://panel?" + query), url) << query;
    EXPECT_EQ(GetQorAlternativeUrl(L"qor://?serviceId=1&alternativeUrl=a%2Fb"), L"a/b");
}

TEST(PopupPlacement, OnlyAWholeFirstAnswerCounts)
{
    // A complete second entry doesn't make up for an incomplete first one. 640.0 isn't taken as a
    // whole number, and 2147483648 is one more than an int holds.
    for (const char* reply :
         {"", "[]", "[1]", R"({"PopupUrl":"u","Width":1,"Height":2})",
          R"([{"PopupUrl":"u","Width":1},{"PopupUrl":"u","Width":1,"Height":2}])",
          R"([{"PopupUrl":"u","Width":640.0,"Height":2}])", R"([{"PopupUrl":3,"Width":1,"Height":2}])",
          R"([{"PopupUrl":"u","Width":2147483648,"Height":2}])"})
        EXPECT_FALSE(ParseQorPopupInfo(reply)) << reply;

    // A leading UTF-8 byte order mark is skipped, and a negative width passes unchanged.
    EXPECT_THAT(ParseQorPopupInfo("\xEF\xBB\xBF"
                                  R"([{"PopupUrl":"u","Width":-1,"Height":2}])"),
                testing::Optional(testing::FieldsAre(L"u", -1, 2)));
}

TEST(PopupPlacement, IsAskedOnlyWithKeysAndInItsExactForm)
{
    constexpr wchar_t kPath[] = L"/contents/target/getList";
    const auto ask = [] { return GetQorPopupInfo(LR"(qor://?serviceId=S%201"\)", L"42", Placement::InstallPanel); };
    sandbox::PointSettingsHere();
    const JsonValue keys = sandbox::Call("place_popup", {{L"service_id", LR"(S%201"\)"},
                                                         {L"placement", 3},
                                                         {L"url", L"https://a/"},
                                                         {L"width", 640},
                                                         {L"height", 480}});
    EXPECT_FALSE(ask());

    for (const auto& [name, value] : keys.Members())
        sandbox::OverrideSetting(name, value.StringOrEmpty());
    // Even with the keys set, a link without a serviceId sends no request.
    EXPECT_FALSE(GetQorPopupInfo(L"qor://?alternativeUrl=a", L"42", Placement::InstallPanel));
    EXPECT_TRUE(sandbox::Requests(kPath).empty());

    EXPECT_THAT(ask(), testing::Optional(testing::FieldsAre(L"https://a/", 640, 480)));
    const sandbox::Request request = sandbox::Requests(kPath).at(0);
    // Compared character by character, spacing included. The id's %20 isn't decoded, while its
    // quote and backslash are escaped for JSON.
    EXPECT_EQ(
        request.body,
        R"({  "placementIdx" : 3,  "memberType"   : "ZRSN",  "serviceId"    : "S%201\"\\",  "memberSN"     : "42"})");
    EXPECT_EQ(request.headers.at(L"content-type"), L"application/json");

    sandbox::Inject(kPath, L"status", {{L"status", 500}});
    EXPECT_FALSE(ask());

    // The install and patch windows wait for it; the service would keep them for half a minute.
    sandbox::ClearFaults();
    sandbox::Inject(kPath, L"silence");
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(ask());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(15));
}

} // namespace
} // namespace qel::test
