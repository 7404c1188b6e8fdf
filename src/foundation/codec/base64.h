#pragma once

#include "foundation/base/bytes.h"

#include <optional>
#include <string>

namespace qel {

enum class Base64Style
{
    Standard, ///< "+" and "/", padded with "=".
    UrlSafe,  ///< "-" and "_", not padded.
};

std::wstring EncodeBase64(ByteView bytes, Base64Style style = Base64Style::Standard);

/// Trailing "=" is optional. Empty for any other character outside the alphabet, or a length that no data gives.
std::optional<Bytes> DecodeBase64(std::wstring_view text, Base64Style style = Base64Style::Standard);

} // namespace qel
