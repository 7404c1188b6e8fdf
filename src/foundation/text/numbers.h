#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;

/// Strict: empty unless the whole text is digits (after a "-", for a signed `T`) and the number fits `T`.
template <std::integral T>
std::optional<T> ParseNumber(std::string_view text, int base = kDecimal)
{
    T number{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number, base);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

template <std::integral T>
std::optional<T> ParseNumber(std::wstring_view text, int base = kDecimal)
{
    std::string ascii;
    for (const wchar_t character : text)
        ascii += character <= L'z' ? static_cast<char>(character) : '?';
    return ParseNumber<T>(ascii, base);
}

/// Lenient, as the C runtime reads numbers: white space, a sign, then digits up to the first other character.
/// 0 without digits; the nearest limit when the number doesn't fit.
int32_t LeadingInt(std::wstring_view text);
int64_t LeadingInt64(std::wstring_view text);

/// `LeadingInt64` for a number that must fit 32 unsigned bits, such as a published checksum. Empty when it doesn't:
/// cut to fit, it would name another file.
std::optional<uint32_t> LeadingUint32(std::wstring_view text);

constexpr bool IsDigit(wchar_t character)
{
    return character >= L'0' && character <= L'9';
}

/// Four 16-bit parts as one number that compares as the version does. A larger part carries into the one before it.
constexpr uint64_t MakeVersionNumber(int64_t first, int64_t second = 0, int64_t third = 0, int64_t fourth = 0)
{
    uint64_t version = 0;
    for (const int64_t part : {first, second, third, fourth})
        version = (version << 16) + static_cast<uint64_t>(part);
    return version;
}

/// "1.2.3.4" as a version number. Missing parts are 0, and parts after the fourth are ignored.
uint64_t ParseVersionNumber(std::wstring_view text);

/// A version number as "1.2.3.4".
std::wstring FormatVersionNumber(uint64_t version);

} // namespace qel
