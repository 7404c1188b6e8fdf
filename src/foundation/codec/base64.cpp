#include "foundation/codec/base64.h"

#include "foundation/text/strings.h"

#include <climits>

namespace qel {
namespace {

constexpr int kDigitBits = 6;
constexpr uint32_t kDigitMask = (1 << kDigitBits) - 1;
constexpr size_t kDigitsInGroup = 4;
constexpr std::wstring_view kPadding = L"=";

std::wstring_view Alphabet(Base64Style style)
{
    return style == Base64Style::UrlSafe ? L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                         : L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

} // namespace

std::wstring EncodeBase64(ByteView bytes, Base64Style style)
{
    const std::wstring_view alphabet = Alphabet(style);
    std::wstring text;
    uint32_t bits = 0;
    int pending = 0;
    for (const uint8_t byte : bytes)
    {
        bits = bits << CHAR_BIT | byte;
        for (pending += CHAR_BIT; pending >= kDigitBits; pending -= kDigitBits)
            text += alphabet[bits >> (pending - kDigitBits) & kDigitMask];
    }
    if (pending > 0)
        text += alphabet[bits << (kDigitBits - pending) & kDigitMask];

    while (style == Base64Style::Standard && text.size() % kDigitsInGroup != 0)
        text += kPadding;
    return text;
}

std::optional<Bytes> DecodeBase64(std::wstring_view text, Base64Style style)
{
    const std::wstring_view alphabet = Alphabet(style);
    Bytes bytes;
    uint32_t bits = 0;
    int pending = 0;
    for (const wchar_t digit : TrimRight(text, kPadding))
    {
        const size_t value = alphabet.find(digit);
        if (value == std::wstring_view::npos)
            return std::nullopt;

        bits = bits << kDigitBits | static_cast<uint32_t>(value);
        pending += kDigitBits;
        if (pending >= CHAR_BIT)
        {
            pending -= CHAR_BIT;
            bytes.push_back(static_cast<uint8_t>(bits >> pending));
        }
    }

    if (pending >= kDigitBits)
        return std::nullopt;
    return bytes;
}

} // namespace qel
