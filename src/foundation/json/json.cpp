/*
 * Makes JSON values from C++ ones and reads them back by kind. Each reader asks the variant for
 * the alternative it wants, so a wrong kind gives an empty optional, an empty span or a null
 * value. The narrow integer readers go through the 64-bit ones, which know how integers are held.
 */
#include "foundation/json/json.h"

#include <utility>

namespace qel {
namespace {

template <typename T>
std::optional<T> CopyOf(const T* held)
{
    return held ? std::optional<T>(*held) : std::nullopt;
}

// `std::in_range` compares true values whatever the signs of the two types, where a plain cast
// would wrap: 3000000000 passes for `uint32_t` and gives nothing for `int32_t`.
template <std::integral To, std::integral From>
std::optional<To> Narrow(std::optional<From> number)
{
    if (!number || !std::in_range<To>(*number))
        return std::nullopt;
    return static_cast<To>(*number);
}

} // namespace

JsonValue::JsonValue() noexcept = default;

JsonValue::JsonValue(std::wstring text) : value_(std::move(text)) {}

JsonValue::JsonValue(std::wstring_view text) : value_(std::wstring(text)) {}

// `text` must not be null, and its first NUL ends it.
JsonValue::JsonValue(const wchar_t* text) : value_(std::wstring(text)) {}

// For negative numbers only: `AsUint64` doesn't look at `int64_t`, so a 5 stored here would be
// missed there.
JsonValue JsonValue::FromSigned(int64_t number)
{
    JsonValue result;
    result.value_ = number;
    return result;
}

JsonValue JsonValue::FromUnsigned(uint64_t number)
{
    JsonValue result;
    result.value_ = number;
    return result;
}

JsonValue::JsonValue(JsonArray items) : value_(std::move(items)) {}

JsonValue::JsonValue(JsonObject members) : value_(std::move(members)) {}

JsonValue::JsonValue(const JsonValue& other) = default;
JsonValue::JsonValue(JsonValue&& other) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue& other) = default;
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept = default;
JsonValue::~JsonValue() = default;

std::optional<bool> JsonValue::AsBool() const
{
    return CopyOf(std::get_if<bool>(&value_));
}

std::optional<std::wstring> JsonValue::AsString() const
{
    return CopyOf(std::get_if<std::wstring>(&value_));
}

std::wstring JsonValue::StringOrEmpty() const
{
    return AsString().value_or(std::wstring());
}

std::optional<int32_t> JsonValue::AsInt() const
{
    return Narrow<int32_t>(AsInt64());
}

std::optional<uint32_t> JsonValue::AsUint() const
{
    return Narrow<uint32_t>(AsUint64());
}

std::optional<int64_t> JsonValue::AsInt64() const
{
    if (const auto* negative = std::get_if<int64_t>(&value_))
        return *negative;
    // Zero and above are held as `uint64_t`; what exceeds the `int64_t` maximum gives nothing.
    return Narrow<int64_t>(AsUint64());
}

std::optional<uint64_t> JsonValue::AsUint64() const
{
    return CopyOf(std::get_if<uint64_t>(&value_));
}

// The span points into this value, so it lasts only until the value is changed or destroyed.
std::span<const JsonValue> JsonValue::Items() const
{
    if (const auto* items = std::get_if<JsonArray>(&value_))
        return *items;
    return {};
}

std::span<const JsonMember> JsonValue::Members() const
{
    if (const auto* members = std::get_if<JsonObject>(&value_))
        return *members;
    return {};
}

const JsonValue& JsonValue::operator[](std::wstring_view name) const
{
    for (const JsonMember& member : Members())
    {
        if (member.name == name)
            return member.value;
    }

    // Static, so that the reference outlives the call. A null has no members, so a further lookup
    // on it ends here again.
    static const JsonValue null;
    return null;
}

} // namespace qel
