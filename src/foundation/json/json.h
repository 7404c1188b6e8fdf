#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel {

class JsonValue;
struct JsonMember;

using JsonArray = std::vector<JsonValue>;

/// Members in document order. Names need not be unique; a lookup finds the first.
using JsonObject = std::vector<JsonMember>;

enum class JsonStyle
{
    Compact, ///< No white space.
    Pretty,  ///< One member a line, indented by four blanks.
};

/// A JSON value with wide texts. Asking it for a kind that it doesn't hold gives nothing, so a path through an
/// untrusted document needs one check, at its end:
///
///     const int32_t code = reply[L"error"][L"code"].AsInt().value_or(0);
///     const std::string body = JsonValue(JsonObject{{L"gid", game_id}, {L"retry", 2}}).ToUtf8();
class JsonValue
{
public:
    /// Arrays and objects nested deeper than this are refused by `Parse`.
    static constexpr size_t kMaxDepth = 128;

    /// Reads one whole document, which ends at the first NUL if there is one. A byte-order mark is skipped.
    /// Empty when the text is malformed or too deep.
    static std::optional<JsonValue> Parse(std::string_view utf8);
    static std::optional<JsonValue> Parse(std::wstring_view text);

    JsonValue() noexcept;
    JsonValue(std::same_as<bool> auto flag) : value_(flag) {}
    template <std::floating_point T>
    JsonValue(T number) : value_(static_cast<std::common_type_t<T, double>>(number))
    {
    }
    JsonValue(std::wstring text);
    JsonValue(std::wstring_view text);
    JsonValue(const wchar_t* text);
    JsonValue(JsonArray items);
    JsonValue(JsonObject members);

    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonValue(T number)
        : JsonValue(number < T{} ? FromSigned(static_cast<int64_t>(number))
                                 : FromUnsigned(static_cast<uint64_t>(number)))
    {
    }

    // Not inline: the code for a recursive variant is bulky.
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsArray() const { return std::holds_alternative<JsonArray>(value_); }
    bool IsObject() const { return std::holds_alternative<JsonObject>(value_); }

    std::optional<bool> AsBool() const;
    std::optional<std::wstring> AsString() const;

    /// For a caller to whom a missing string is as good as an empty one.
    std::wstring StringOrEmpty() const;

    /// An integer in the type's range. A number written with a fraction or an exponent is no integer.
    std::optional<int32_t> AsInt() const;
    std::optional<uint32_t> AsUint() const;
    std::optional<int64_t> AsInt64() const;
    std::optional<uint64_t> AsUint64() const;

    /// None unless this is an array.
    std::span<const JsonValue> Items() const;

    /// None unless this is an object. Walk these to read a large object: each lookup by name is linear.
    std::span<const JsonMember> Members() const;

    /// The member with exactly this name; a null value when there is none.
    const JsonValue& operator[](std::wstring_view name) const;

    /// A string value comes out quoted and escaped, which is also how to put a text into JSON that is laid out by hand.
    std::wstring ToText(JsonStyle style = JsonStyle::Compact) const;
    std::string ToUtf8(JsonStyle style = JsonStyle::Compact) const;

private:
    static JsonValue FromSigned(int64_t number);
    static JsonValue FromUnsigned(uint64_t number);

    template <typename Writer>
    void WriteTo(Writer& writer) const;

    // Only negative integers are kept as int64_t, so that each integer has one form.
    std::variant<std::monostate, bool, int64_t, uint64_t, double, std::wstring, JsonArray, JsonObject> value_;
};

struct JsonMember
{
    std::wstring name;
    JsonValue value;
};

} // namespace qel
