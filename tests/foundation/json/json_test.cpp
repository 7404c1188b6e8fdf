/*
 * Checks that the JSON parser is strict about syntax and lenient about use: a malformed document
 * is refused as a whole, while asking a value for the wrong kind gives null, nullopt or an empty
 * list. Parsed values are also written back, and the bytes compared.
 */
#include "foundation/json/json.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

JsonValue Parsed(std::string_view text)
{
    return JsonValue::Parse(text).value();
}

TEST(Json, GivesAnIntegerOnlyToTypesThatHoldIt)
{
    constexpr auto kNone = std::nullopt;
    // Members left out of a row become nullopt, so a row with only a text expects no integer of
    // any type. That covers 1.0 and 1e2, which are whole numbers but not written as integers.
    const struct
    {
        const char* text;
        std::optional<int32_t> as_int;
        std::optional<uint32_t> as_uint;
        std::optional<int64_t> as_int64;
        std::optional<uint64_t> as_uint64;
    } cases[] = {
        {"0", 0, 0, 0, 0},
        {"-2147483648", INT32_MIN, kNone, INT32_MIN, kNone},
        {"2147483648", kNone, 2147483648, 2147483648, 2147483648},
        {"4294967296", kNone, kNone, 4294967296, 4294967296},
        {"18446744073709551615", kNone, kNone, kNone, UINT64_MAX},
        {"18446744073709551616"},
        {"1.0"},
        {"1e2"},
        {"\"1\""},
        {"true"},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(expected.text);
        const JsonValue value = Parsed(expected.text);
        EXPECT_EQ(value.AsInt(), expected.as_int);
        EXPECT_EQ(value.AsUint(), expected.as_uint);
        EXPECT_EQ(value.AsInt64(), expected.as_int64);
        EXPECT_EQ(value.AsUint64(), expected.as_uint64);
    }
}

TEST(Json, APathThroughTheWrongKindsGivesNothing)
{
    // The byte order mark is skipped. "a" occurs twice and the lookup below finds the first one,
    // since the second is a number and has no "b".
    const JsonValue json = Parsed("\xEF\xBB\xBF"
                                  R"({"a":{"b":"가\uD83D\uDE00"},"a":2,"list":[false,1]})");

    EXPECT_EQ(json[L"a"][L"b"].AsString(), L"가\U0001F600");
    EXPECT_EQ(json[L"list"].Items()[0].AsBool(), false);
    // The number 1 doesn't pass for true.
    EXPECT_EQ(json[L"list"].Items()[1].AsBool(), std::nullopt);
    // Names are case-sensitive. A missing member gives a null value that can be indexed again, so
    // a long path needs no checks in between.
    EXPECT_TRUE(json[L"A"][L"b"].IsNull());
    EXPECT_TRUE(json[L"list"][L"0"].IsNull());
    EXPECT_TRUE(json[L"list"].Members().empty());
    EXPECT_TRUE(json.Items().empty());
    EXPECT_EQ(json.StringOrEmpty(), L"");
}

TEST(Json, RefusesMalformedAndHostileDocuments)
{
    for (const char* text : {"", "{", "[1,]", "{\"a\"}", "{} x", "\"\\uD800\"", "\"open", "01", "NaN", "1e999",
                             "0.00000000001e-2147483639"})
        EXPECT_FALSE(JsonValue::Parse(text)) << text;

    // A depth of 2 gives "[[]]". The limit itself is allowed and one more is not; a million levels
    // must be refused before recursion could exhaust the stack.
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(JsonValue::Parse(nested(JsonValue::kMaxDepth)));
    EXPECT_FALSE(JsonValue::Parse(nested(JsonValue::kMaxDepth + 1)));
    EXPECT_FALSE(JsonValue::Parse(nested(1'000'000)));
}

TEST(Json, ReplacesBrokenCharactersRatherThanFail)
{
    // The byte 0xFF never occurs in UTF-8 and becomes a single U+FFFD.
    EXPECT_EQ(Parsed("\"a\xFFz\"").AsString(), L"a\uFFFDz");
    // A lone low surrogate is replaced, while the lone high one above fails the document. Only the
    // start is compared, so the test doesn't fix what follows the replacement.
    EXPECT_TRUE(Parsed(R"("\uDC00")").StringOrEmpty().starts_with(L'\uFFFD'));
}

TEST(Json, WritesMembersInOrderAndEscapesTexts)
{
    // "z" stays ahead of "a", so members aren't sorted. The empty braces in the array make a null,
    // and UINT64_MAX must not turn into -1 or a rounded double.
    const JsonValue json(JsonObject{{L"z", L"가\"\\\r\n\x01"}, {L"a", JsonArray{-1, UINT64_MAX, 1.5, true, {}}}});
    const std::string compact = R"({"z":"가\"\\\r\n\u0001","a":[-1,18446744073709551615,1.5,true,null]})";

    EXPECT_EQ(json.ToUtf8(), compact);
    // Pretty text differs only in its white space, so parsing it and writing it compactly gives
    // the same bytes.
    EXPECT_EQ(JsonValue::Parse(json.ToText(JsonStyle::Pretty)).value().ToUtf8(), compact);
    EXPECT_EQ(JsonValue(JsonObject{{L"a", 1}, {L"b", L""}}).ToText(JsonStyle::Pretty),
              L"{\n    \"a\": 1,\n    \"b\": \"\"\n}");
    EXPECT_EQ(JsonValue(L"a\"b").ToText(), LR"("a\"b")");
    EXPECT_EQ(JsonValue().ToText(), L"null");
}

} // namespace
} // namespace qel::test
