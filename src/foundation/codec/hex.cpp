#include "foundation/codec/hex.h"

namespace qel {
namespace {

constexpr std::wstring_view kLowerDigits = L"0123456789abcdef";
constexpr std::wstring_view kUpperDigits = L"0123456789ABCDEF";
constexpr size_t kBase = kLowerDigits.size();

} // namespace

std::wstring EncodeHex(ByteView bytes, HexCase letters)
{
    const std::wstring_view digits = letters == HexCase::Upper ? kUpperDigits : kLowerDigits;
    std::wstring text;
    text.reserve(2 * bytes.size());
    for (const uint8_t byte : bytes)
        text += {digits[byte / kBase], digits[byte % kBase]};
    return text;
}

std::optional<Bytes> DecodeHex(std::wstring_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;

    Bytes bytes;
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const std::optional<uint8_t> high = HexDigitValue(text[i]);
        const std::optional<uint8_t> low = HexDigitValue(text[i + 1]);
        if (!high || !low)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(*high * kBase + *low));
    }
    return bytes;
}

std::optional<uint8_t> HexDigitValue(wchar_t digit)
{
    for (const std::wstring_view digits : {kLowerDigits, kUpperDigits})
    {
        if (const size_t value = digits.find(digit); value != std::wstring_view::npos)
            return static_cast<uint8_t>(value);
    }
    return std::nullopt;
}

} // namespace qel
