#pragma once

#include "foundation/base/bytes.h"

#include <optional>
#include <string>

namespace qel {

enum class HexCase
{
    Lower,
    Upper,
};

/// Two digits for each byte.
std::wstring EncodeHex(ByteView bytes, HexCase letters = HexCase::Lower);

/// Takes either case. Empty for an odd length or any other character.
std::optional<Bytes> DecodeHex(std::wstring_view text);

/// 0 to 15; empty when the character is no hexadecimal digit.
std::optional<uint8_t> HexDigitValue(wchar_t digit);

} // namespace qel
