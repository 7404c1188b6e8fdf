#include "foundation/net/url.h"

#include "foundation/net/addresses.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(Url, ParsesAndNormalises)
{
    const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
        {L"HTTPS://Host.Example:443/A%20b?x=1#top", L"https://host.example/A%20b?x=1"},
        {L" host:8080\r\n", L"http://host:8080/"},
        {L"https://host:80?next=http://other/", L"https://host:80/?next=http://other/"},
        {L"host/go?to=ftp://other", L"http://host/go?to=ftp://other"},
        {L"http://[::1]:65535/a", L"http://[::1]:65535/a"},
    };
    for (const auto& [text, expected] : kCases)
        EXPECT_EQ(ParseUrl(text).value_or(Url()).ToString(), expected);
}

TEST(Url, RefusesWhatCouldBeReadInTwoWays)
{
    for (const wchar_t* text : {L"", L"http://", L"ftp://host/a", L"C:\\a", L"http://host:/", L"http://host:0",
                                L"http://host:65536", L"http://host:80x", L"http://localhost@evil/",
                                L"http://localhost\\.evil/", L"http://[::1", L"http://host/a\r\nX: y"})
        EXPECT_FALSE(ParseUrl(text)) << text;
}

TEST(Url, ResolvesReferences)
{
    const Url base = ParseUrl(L"https://host:8443/a/b?q").value();
    const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
        {L"c?r", L"https://host:8443/a/c?r"}, {L"/c", L"https://host:8443/c"},     {L"?r", L"https://host:8443/a/b?r"},
        {L"//other/c", L"https://other/c"},   {L"http://other", L"http://other/"},
    };
    for (const auto& [reference, expected] : kCases)
        EXPECT_EQ(ResolveUrl(base, reference).value_or(Url()).ToString(), expected);
}

TEST(Addresses, ResolvesHosts)
{
    EXPECT_EQ(ResolveHostAddress(L"http://localhost:81/a"), L"127.0.0.1");
    EXPECT_EQ(ResolveHostAddress(L"https://10.200.3.4/"), L"10.200.3.4");
    EXPECT_EQ(ResolveHostAddress(L"http://"), L"");
}

} // namespace
} // namespace qel::test
