#pragma once

#include "foundation/base/bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What an encoding can't hold, or didn't encode properly, becomes its replacement character.

/// Converts all of `text`, zeros included, from or to a Windows code page. Empty when that page isn't installed.
std::wstring FromCodePage(std::string_view text, unsigned code_page);
std::string ToCodePage(std::wstring_view text, unsigned code_page);

/// For documents: all of the input is converted, but for a leading byte-order mark in UTF-8. No terminator is added.
Bytes Utf16ToUtf8(std::wstring_view text);
std::wstring Utf8ToUtf16(ByteView utf8);

/// Whether all of `utf8` is well-formed UTF-8; no bytes are.
bool IsValidUtf8(ByteView utf8);

/// For strings: the input ends at its first zero.
std::string ToUtf8String(std::wstring_view text);
std::wstring ToWideString(std::string_view utf8);

/// For strings in the system's ANSI code page: the input ends at its first zero.
std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view ansi);

/// For paths and addresses, which a replaced character would turn into others: empty unless ANSI holds all of `text`.
std::optional<std::string> WideToAnsiExactly(std::wstring_view text);

/// UTF-16LE bytes at any alignment; the opposite of `AsBytes`. An odd last byte is dropped.
std::wstring WideFromBytes(ByteView utf16);

} // namespace qel
