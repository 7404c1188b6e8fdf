#pragma once

#include "foundation/base/win32.h"

#include <algorithm>
#include <optional>
#include <string>

namespace qel {

/// The whole text from a Windows call that fills a buffer: `fill(buffer, capacity)` answers with the text's length,
/// with 0 on failure, and with at least `capacity` when the buffer is too small. Empty when the call fails.
template <typename Fill>
std::optional<std::wstring> ReadSystemText(Fill fill)
{
    std::wstring text(MAX_PATH, L'\0');
    for (;;)
    {
        const size_t length = fill(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0)
            return std::nullopt;

        const bool fits = length < text.size();
        text.resize(fits ? length : std::max(length + 1, 2 * text.size()));
        if (fits)
            return text;
    }
}

} // namespace qel
