/*
 * Compares Format with printf where the two agree, and fixes what it does where printf's behaviour
 * would be undefined. The arguments carry their own types, so a wrong letter, a missing argument
 * or a null string still gives a defined text.
 */
#include "foundation/text/format.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

enum class Code
{
    Failed = -90,
};

TEST(Format, FollowsPrintf)
{
    EXPECT_EQ(Format(L"%s|%s|%hs|%c|100%%", L"한글", std::wstring(L"a"), "\xEA\xB0\x80", L'Z'), L"한글|a|가|Z|100%");
    EXPECT_EQ(Format(L"[%5d][%-5d][%05d][%+d][%.3d]", -42, 42, -42, 42, 7), L"[  -42][42   ][-0042][+42][007]");
    EXPECT_EQ(Format(L"%x %08X %#x %o %lu", 255, 0xBEEFu, 255, 8, 9ul), L"ff 0000BEEF 0xff 10 9");
    EXPECT_EQ(Format(L"[%4s][%-4s][%.2s]", L"ab", L"ab", L"abcd"), L"[  ab][ab  ][ab]");
    EXPECT_EQ(Format(L"%.2f %f %6.1f %.0f", 1.5f, -0.25, 2.0, 3), L"1.50 -0.250000    2.0 3");
    EXPECT_EQ(Format(L"%p", reinterpret_cast<void*>(0xAB)), std::wstring(2 * sizeof(void*) - 2, L'0') + L"AB");
}

TEST(Format, TakesSignFromTheLetterAndSizeFromTheArgument)
{
    // The same 32 bits print as -1 or 4294967295 by the letter alone.
    EXPECT_EQ(Format(L"%d %u %d", 0xFFFFFFFFu, -1, Code::Failed), L"-1 4294967295 -90");
    EXPECT_EQ(Format(L"%I64u %llu %I64d", UINT64_MAX, 5u, INT64_MIN), L"18446744073709551615 5 -9223372036854775808");
    EXPECT_EQ(Format(L"%d %u %I64d", int64_t{1} << 40, uint64_t{1} << 40, 0xFFFFFFFFu),
              L"1099511627776 1099511627776 4294967295");
}

TEST(Format, SurvivesAFormatThatDoesNotFitItsArguments)
{
    EXPECT_EQ(Format(L"%s %s %5d", L"one"), L"one %s %5d");
    // An unsupported %n stays as text and uses up no argument, so %s still gets the "a".
    EXPECT_EQ(Format(L"%n %s %", L"a"), L"%n a %");
    EXPECT_EQ(Format(L"%s %d", 12, L"text"), L"12 text");
    EXPECT_EQ(Format(L"<%s>", static_cast<const wchar_t*>(nullptr)), L"<>");
    EXPECT_EQ(Format(L"%s", L"%s%n"), L"%s%n");
    // Huge widths and precisions must be capped, not allocated.
    EXPECT_LT(Format(L"%99999999999d%.99999999999f", 1, 1e308).size(), 100'000u);
}

} // namespace
} // namespace qel::test
