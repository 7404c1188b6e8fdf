#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

constexpr std::wstring_view kWhiteSpace = L" \t\r\n";
constexpr wchar_t kDeleteCharacter = 0x7F;

/// A C0 control character or DEL: what could end a header line early, or hide inside a name.
constexpr bool IsControlCharacter(wchar_t character)
{
    return character < L' ' || character == kDeleteCharacter;
}

// Wide text ignores case as Windows does in file and key names, whatever the user's locale. Narrow text, which is
// protocol text, ignores the case of ASCII letters only.

/// Below, at or above 0 as `left` sorts before, with or after `right`.
int CompareNoCase(std::wstring_view left, std::wstring_view right);
bool EqualsNoCase(std::wstring_view left, std::wstring_view right);
bool EqualsNoCase(std::string_view left, std::string_view right);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix);

/// The position of the first `wanted` at or after `from`, or `npos`.
size_t FindNoCase(std::wstring_view text, std::wstring_view wanted, size_t from = 0);

/// Orders a map or set of names without regard to case.
struct LessNoCase
{
    using is_transparent = void;
    bool operator()(std::wstring_view left, std::wstring_view right) const { return CompareNoCase(left, right) < 0; }
};

std::wstring ToLower(std::wstring_view text);
std::wstring ToUpper(std::wstring_view text);

// The functions that return views point into their `text`.

std::wstring_view Trim(std::wstring_view text, std::wstring_view characters = kWhiteSpace);
std::string_view Trim(std::string_view text, std::string_view characters = " \t\r\n");
std::wstring_view TrimLeft(std::wstring_view text, std::wstring_view characters = kWhiteSpace);
std::wstring_view TrimRight(std::wstring_view text, std::wstring_view characters = kWhiteSpace);

/// The text before its first zero, or all of it: for fixed-size fields that may lack a terminator.
std::wstring_view UpToTerminator(std::wstring_view text);
std::string_view UpToTerminator(std::string_view text);

/// The fields between separators, empty ones included: always one more than there are separators.
std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator);
std::vector<std::string_view> Split(std::string_view text, char separator);

/// The runs of characters between any of `separators`; none is empty.
std::vector<std::wstring_view> SplitNonEmpty(std::wstring_view text, std::wstring_view separators);

/// The text from `position` up to the next of `delimiters`, or to the end; `position` moves past that delimiter.
/// Empty between two delimiters and at the end.
std::wstring_view NextToken(std::wstring_view text, std::wstring_view delimiters, size_t& position);

std::wstring Join(std::span<const std::wstring> items, std::wstring_view separator);

/// An empty `wanted` replaces nothing, and what was put in isn't searched again.
std::wstring ReplaceFirst(std::wstring_view text, std::wstring_view wanted, std::wstring_view replacement);
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view wanted, std::wstring_view replacement);

/// Fills a fixed-size field of a Windows record, always with a terminator. False when the text had to be cut.
bool CopyToField(std::span<wchar_t> field, std::wstring_view text);

} // namespace qel
