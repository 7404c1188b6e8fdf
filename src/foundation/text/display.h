#pragma once

#include "foundation/base/win32.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

/// A size as the windows show it, rounded down: "1023Byte", "1KB", "1023MB", "1.50GB".
std::wstring FormatByteSize(uint64_t size);

/// "202603050907": the name of the work folder for a release of that time.
std::wstring FormatFolderStamp(const SYSTEMTIME& time);

/// The local time now, which stamps the work folder of an install whose server names no time.
SYSTEMTIME LocalTimeNow();

/// The system's message for a Windows error, with its line end; "Unknown error" when it has none.
std::wstring GetSystemErrorText(uint32_t error);

/// The text as the ANSI code page holds it; beyond 32 bytes there, its first 29 or 30 bytes and "...".
std::wstring ShortenAnsiText(std::wstring_view text);

/// The path in at most `length` characters (below `MAX_PATH`), with an ellipsis in place of its middle.
std::wstring CompactPath(const std::wstring& path, size_t length);

} // namespace qel
