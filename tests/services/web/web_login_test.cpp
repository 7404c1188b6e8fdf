#include "services/web/web_login.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(WebLogin, EscapesEveryValue)
{
    EXPECT_EQ(BuildWebLoginUrl(L"https://a/b?c=1", L"p&가", 7, L"m 3"),
              L"https://login.zorun.example/login/page/loginmes.aspx?redirect=https%3A%2F%2Fa%2Fb%3Fc%3D1"
              L"&Passport=p%26%EA%B0%80&maskGameCode=7&M3VT=m%203");
    EXPECT_EQ(BuildWebLoginUrl(L"", L"p", 7, L""), L"");
    EXPECT_EQ(BuildWebLoginUrl(std::wstring(700, L'/'), L"p", 7, L""), L"");

    sandbox::OverrideSetting(L"WebLoginUrl", L"http://elsewhere:81/");
    EXPECT_TRUE(BuildWebLoginUrl(L"r", L"p", 7, L"").starts_with(L"http://elsewhere:81/login/"));
}

} // namespace
} // namespace qel::test
