/*
 * Turns JSON text into a tree of values. RapidJSON's reader sends events to a builder, which
 * stacks finished values and member names; when an array or object closes, its children are popped
 * and one value takes their place, so a well-formed document leaves just its root. A handler that
 * returns false stops the reading, and the caller gets nothing. Wide text is converted to UTF-8
 * first and takes the same way.
 */
#include "foundation/json/json.h"

#include "foundation/base/win32.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>

namespace qel {
namespace {

// We convert numbers ourselves: RapidJSON 1.1 reads outside its tables for some extreme exponents.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;

std::wstring Widen(std::string_view utf8)
{
    // Nearly every text is ASCII, and a manifest has hundreds of thousands of them.
    constexpr unsigned char kLastAscii = 0x7F;
    // An ASCII byte equals its UTF-16 unit, so copying the bytes one by one is enough.
    if (std::ranges::all_of(utf8, [](unsigned char byte) { return byte <= kLastAscii; }))
        return {utf8.begin(), utf8.end()};
    return FromCodePage(utf8, CP_UTF8);
}

std::optional<JsonValue> ToJsonNumber(std::string_view text)
{
    // Integers are tried before `double`, which would round a large one: 9007199254740993 would
    // become 9007199254740992.
    if (const auto number = ParseNumber<uint64_t>(text))
        return *number;
    if (const auto number = ParseNumber<int64_t>(text))
        return *number;

    double number = 0;
    // A number beyond the range of `double`, such as 1e999, fails here, and the whole document
    // with it.
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        return std::nullopt;
    return number;
}

/// Builds a value from RapidJSON's events. Refusing to go deeper also bounds the parser's recursion.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder>
{
public:
    // Only after a parse without error, when the root is the one value left.
    JsonValue TakeRoot() { return std::move(values_.back()); }

    bool Null() { return Add({}); }
    bool Bool(bool flag) { return Add(flag); }
    bool String(const char* text, size_t size, bool /*copy*/) { return Add(Widen({text, size})); }

    bool RawNumber(const char* text, size_t size, bool /*copy*/)
    {
        std::optional<JsonValue> number = ToJsonNumber({text, size});
        return number && Add(std::move(*number));
    }

    bool Key(const char* text, size_t size, bool /*copy*/)
    {
        names_.push_back(Widen({text, size}));
        return true;
    }

    // Counts the arrays and objects now open: the 128th is accepted, the 129th ends the parse.
    bool StartArray() { return ++depth_ <= JsonValue::kMaxDepth; }
    bool StartObject() { return ++depth_ <= JsonValue::kMaxDepth; }

    bool EndArray(size_t count)
    {
        JsonArray items(count);
        // The last child is on top, so the array is filled from its end: for [1,2,3], 3 goes to
        // `items[2]` first.
        for (size_t i = count; i-- > 0;)
            items[i] = Pop(values_);

        --depth_;
        return Add(std::move(items));
    }

    bool EndObject(size_t count)
    {
        JsonObject members(count);
        // Inner objects have already taken their own names off, so the top `count` names belong to
        // this object.
        for (size_t i = count; i-- > 0;)
            members[i] = {Pop(names_), Pop(values_)};

        --depth_;
        return Add(std::move(members));
    }

private:
    template <typename T>
    static T Pop(std::vector<T>& stack)
    {
        T top = std::move(stack.back());
        stack.pop_back();
        return top;
    }

    bool Add(JsonValue value)
    {
        values_.push_back(std::move(value));
        return true;
    }

    // What has been read of the arrays and objects that are still open.
    std::vector<JsonValue> values_;
    std::vector<std::wstring> names_;
    size_t depth_ = 0;
};

} // namespace

std::optional<JsonValue> JsonValue::Parse(std::string_view utf8)
{
    if (utf8.starts_with(kUtf8ByteOrderMark))
        utf8.remove_prefix(kUtf8ByteOrderMark.size());

    // Parsing in place writes decoded strings over the text, so it needs a copy of its own. The
    // copy's closing NUL marks the end for the stream.
    std::string scratch(utf8);
    rapidjson::InsituStringStream stream(scratch.data());
    TreeBuilder builder;
    if (rapidjson::Reader().Parse<kParseFlags>(stream, builder).IsError())
        return std::nullopt;
    return builder.TakeRoot();
}

std::optional<JsonValue> JsonValue::Parse(std::wstring_view text)
{
    return Parse(ToUtf8String(text));
}

} // namespace qel
