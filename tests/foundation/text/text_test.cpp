/*
 * Pins the small text helpers: comparing, splitting, parsing numbers, converting encodings and
 * preparing text for display. Most checks sit on an edge, such as an embedded zero, a value one
 * past its range or a buffer that is just full. Strict parsers refuse what the lenient ones read
 * up to the first strange character.
 */
#include "foundation/text/display.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::ElementsAre;
using namespace std::string_view_literals;

TEST(Strings, IgnoreCaseBeyondAscii)
{
    EXPECT_TRUE(EqualsNoCase(L"Ärger.EXE", L"ärger.exe"));
    // The views reach past the zero, so the difference behind it must count.
    EXPECT_FALSE(EqualsNoCase(L"a\0b"sv, L"a\0c"sv));
    EXPECT_TRUE(EqualsNoCase("Content-Type", "content-type"));
    EXPECT_TRUE(StartsWithNoCase(L"abc", std::wstring_view()));
    EXPECT_FALSE(StartsWithNoCase(L"ab", L"ABC"));
    EXPECT_FALSE(EndsWithNoCase(L"xe", L".exe"));
    EXPECT_EQ(FindNoCase(L"aXbxc", L"X", 2), 3u);
    EXPECT_LT(CompareNoCase(L"a", L"B"), 0);
}

TEST(Strings, SplitAndReplace)
{
    EXPECT_THAT(Split(L"a,,b,", L','), ElementsAre(L"a", L"", L"b", L""));
    // Each character of the second argument separates by itself.
    EXPECT_THAT(SplitNonEmpty(L";a; b;", L"; "), ElementsAre(L"a", L"b"));
    EXPECT_EQ(Join(std::vector<std::wstring>{L"", L"a", L"b"}, L";"), L";a;b");
    EXPECT_EQ(Trim(L" \t\r\n"), L"");
    EXPECT_EQ(ReplaceFirst(L"aXbXc", L"X", L"Y"), L"aYbXc");
    // What was put in isn't searched again, or X to XX would never end.
    EXPECT_EQ(ReplaceAll(L"aXbX", L"X", L"XX"), L"aXXbXX");
    EXPECT_EQ(ReplaceAll(L"ab", L"", L"X"), L"ab");

    size_t position = 0;
    // An empty token can mean two separators in a row or the end of the text, so it can't end a
    // loop by itself. The position stops at the length, 4.
    for (const std::wstring_view expected : {L"a", L"", L"b", L""})
        EXPECT_EQ(NextToken(L"a,,b", L",", position), expected);
    EXPECT_EQ(position, 4u);
}

TEST(Strings, AFieldIsAlwaysTerminated)
{
    wchar_t field[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_FALSE(CopyToField(field, L"abcd"));
    EXPECT_STREQ(field, L"abc");
    // Three characters and the terminator fill the field exactly, so nothing is cut.
    EXPECT_TRUE(CopyToField(field, L"xyz"));
}

TEST(Strings, SystemTextIsNeverCut)
{
    // The lengths lie around MAX_PATH, 260, and far above it. GetEnvironmentVariableW returns the
    // size it needs, terminator included, when the buffer is too small, and otherwise the length
    // without it.
    for (const size_t length : {259, 260, 261, 5000})
    {
        const std::wstring value(length, L'x');
        SetEnvironmentVariableW(L"LONG", value.c_str());
        EXPECT_EQ(ReadSystemText([](wchar_t* out, DWORD size) { return GetEnvironmentVariableW(L"LONG", out, size); }),
                  value);
    }
}

TEST(Numbers, StrictParsingTakesOnlyWholeNumbersThatFit)
{
    EXPECT_EQ(ParseNumber<uint16_t>(L"65535"), 65535);
    EXPECT_EQ(ParseNumber<int>(L"-fF", kHexadecimal), -255);
    // U+0131 cut to one byte would be 0x31, the digit 1.
    for (const wchar_t* text : {L"", L"65536", L"-1", L"+1", L" 1", L"1x", L"\u0131"})
        EXPECT_EQ(ParseNumber<uint16_t>(text), std::nullopt) << text;
}

TEST(Numbers, LenientParsingStopsAtTheFirstOtherCharacter)
{
    EXPECT_EQ(LeadingInt(L" -12px"), -12);
    EXPECT_EQ(LeadingInt(L"+7"), 7);
    EXPECT_EQ(LeadingInt(L"x1"), 0);
    // This is 2^32 + 1: it stops at the maximum instead of wrapping to 1.
    EXPECT_EQ(LeadingInt(L"4294967297"), INT32_MAX);
    EXPECT_EQ(LeadingInt64(L"-99999999999999999999"), INT64_MIN);

    EXPECT_EQ(LeadingUint32(L" 4294967295 "), UINT32_MAX);
    EXPECT_EQ(LeadingUint32(L""), 0u);
    // Out of range gives nothing here, unlike text without a number, which gives 0.
    for (const wchar_t* text : {L"4294967296", L"-1", L"99999999999999999999"})
        EXPECT_EQ(LeadingUint32(text), std::nullopt) << text;
}

TEST(Numbers, VersionsHaveFourPartsThatCarry)
{
    EXPECT_EQ(ParseVersionNumber(L"1.2"), 0x0001'0002'0000'0000u);
    EXPECT_EQ(ParseVersionNumber(L"1.2.3.4.5"), 0x0001'0002'0003'0004u);
    EXPECT_EQ(ParseVersionNumber(L"1..3b"), 0x0001'0000'0003'0000u);
    // Each part has 16 bits, so 65536 leaves 0 in the second and carries 1 into the first.
    EXPECT_EQ(ParseVersionNumber(L"1.65536"), 0x0002'0000'0000'0000u);
    EXPECT_EQ(ParseVersionNumber(L""), 0u);
    EXPECT_EQ(FormatVersionNumber(ParseVersionNumber(L"10.0.65535.1")), L"10.0.65535.1");
}

TEST(Encoding, DocumentsKeepTheirZerosAndStringsEndAtThem)
{
    EXPECT_EQ(Utf8ToUtf16(AsBytes("\xEF\xBB\xBF\xEA\xB0\x80\0z"sv)), L"가\0z"sv);
    EXPECT_EQ(Utf8ToUtf16(AsBytes(kUtf8ByteOrderMark)), L"");
    EXPECT_EQ(AsText(Utf16ToUtf8(L"\U0001F600\0z"sv)), "\xF0\x9F\x98\x80\0z"sv);
    EXPECT_EQ(ToUtf8String(L"a\0b"sv), "a");
    // A byte that isn't UTF-8 becomes the replacement character.
    EXPECT_EQ(ToWideString("a\xFF\0b"sv), L"a\uFFFD");
    EXPECT_EQ(AnsiToWide("\xB0\xA1"), L"가");
    EXPECT_EQ(WideFromBytes(AsBytes("a\0b"sv)), L"a");
}

TEST(Display, ByteSizesRoundDown)
{
    // GB is the largest unit, so 5 TB show as 5120 GB.
    const std::pair<uint64_t, const wchar_t*> cases[] = {
        {0, L"0Byte"},           {1023, L"1023Byte"},     {1024, L"1KB"},
        {1048575, L"1023KB"},    {1048576, L"1MB"},       {1073741823, L"1023MB"},
        {1073741824, L"1.00GB"}, {1610612736, L"1.50GB"}, {uint64_t{5} << 40, L"5120.00GB"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(FormatByteSize(size), text);
}

TEST(Display, ShorteningNeverSplitsACharacter)
{
    EXPECT_EQ(ShortenAnsiText(std::wstring(32, L'a')), std::wstring(32, L'a'));
    EXPECT_EQ(ShortenAnsiText(std::wstring(33, L'a')), std::wstring(29, L'a') + L"...");
    // The limit is 32 ANSI bytes, and 17 characters take 34. Byte 29, where the cut falls, lies
    // within the fifteenth character, which is kept whole: 30 bytes and the dots.
    EXPECT_EQ(ShortenAnsiText(std::wstring(17, L'가')), std::wstring(15, L'가') + L"...");
}

TEST(Display, ErrorTextsComeFromTheSystem)
{
    // Formatting fails on an insert without arguments unless the inserts are ignored.
    EXPECT_TRUE(GetSystemErrorText(ERROR_BAD_EXE_FORMAT).ends_with(L"\r\n")); // This one has an insert.
    EXPECT_EQ(GetSystemErrorText(0x2BADF00D), L"Unknown error");
}

} // namespace
} // namespace qel::test
