#include "foundation/process/launch_token.h"

#include "foundation/text/format.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

using Kind = LaunchToken::Kind;

std::wstring Describe(const Passport& passport)
{
    return Format(L"%u %s %u %d %d %d %s", passport.version, passport.name, passport.code, passport.serial_number,
                  passport.first_value, passport.second_value, passport.tail);
}

TEST(LaunchToken, ReadsAPassportsFieldsByItsVersion)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"YH11:name:50331655:77:tail", L"11 name 3 50331655 0 1 77"},
        {L"YH11:name:-1:tail", L"11 name 255 -1 0 1 tail"},
        {L"::yh12::name:3:77x:tail", L"12 name 3 77 0 1 tail"},
        {L"YH19:name:3:77:8:9:tail", L"19 name 3 77 0 1 8"},
        {L"YH20:name:3:77:8:9:tail:more", L"20 name 3 77 8 9 tail"},
        {L"YH300:name:x: 77:8:9:tail", L"44 name 0 77 8 9 tail"},
    };
    for (const auto& [text, fields] : cases)
    {
        const LaunchToken token(text);
        EXPECT_EQ(token.GetKind(), Kind::Passport) << text;
        EXPECT_EQ(Describe(token.GetPassport()), fields);
    }
}

TEST(LaunchToken, AShortPassportCountsAsPlainAndKeepsItsText)
{
    LaunchToken token(L"YH12:name:3:77:tail");
    EXPECT_FALSE(token.Parse(L"YH20:name:3:77:8:9:"));
    EXPECT_EQ(token.GetKind(), Kind::Plain);
    EXPECT_EQ(token.GetPassport().serial_number, 0);
    EXPECT_EQ(token.RawText(), L"YH20:name:3:77:8:9:");
}

TEST(LaunchToken, TellsTheOtherKindsApartAndKeepsNothingOfAnEarlierOne)
{
    const std::tuple<const wchar_t*, Kind, const wchar_t*, const wchar_t*> cases[] = {
        {LR"(signin:{"webtoken":"a:b","gid":"7"})", Kind::SignIn, L"a:b", L"7"},
        {LR"(SIGNINX{"webtoken":5,"gid":"8"})", Kind::SignIn, L"", L"8"},
        {L"SIGNIN", Kind::SignIn, L"", L""},
        {L"SIGNIN:[1]", Kind::SignIn, L"", L""},
        {LR"(SIGNIN:{"webtoken":"a")", Kind::SignIn, L"", L""},
        {L"twvAnything", Kind::Platform, L"", L""},
        {L"x:YH12:name:3:77:tail", Kind::Plain, L"", L""},
        {L"", Kind::Plain, L"", L""},
    };
    LaunchToken token;
    for (const auto& [text, kind, web_token, game_id] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_TRUE(token.Parse(text));
        EXPECT_EQ(token.GetKind(), kind);
        EXPECT_EQ(token.GetWebToken().token, web_token);
        EXPECT_EQ(token.GetWebToken().game_id, game_id);
    }
}

TEST(LaunchToken, FindsThePassportNumberInACommandLine)
{
    EXPECT_EQ(ExtractPassportNumber(L"-token:'YH12:name:3:77:tail' -game:1"), L"77");
    EXPECT_EQ(ExtractPassportNumber(L"-token:YH12:name:3:77 -game:1"), L"0");
    EXPECT_EQ(ExtractPassportNumber(L"-game:1"), L"");
}

} // namespace
} // namespace qel::test
