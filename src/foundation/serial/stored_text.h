#pragma once

#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {

/// What a text field of `capacity` characters, terminator included, keeps of stored UTF-16 units.
/// Windows would stop at a NUL, so nothing behind one may pass a check as part of the text.
inline std::wstring ReadStoredText(ByteView units, size_t capacity)
{
    std::wstring text = WideFromBytes(units);
    text.resize(std::min(UpToTerminator(text).size(), capacity - 1));
    return text;
}

} // namespace qel
