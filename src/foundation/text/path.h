#pragma once

#include <string>
#include <string_view>

namespace qel {

// Paths as text: nothing here touches the disk. Both kinds of slash separate elements, as they do for Windows.

constexpr std::wstring_view kPathSeparators = L"\\/";

constexpr bool IsPathSeparator(wchar_t character)
{
    return character == L'\\' || character == L'/';
}

/// `left`, a backslash unless it already ends in one, and `right`. For paths and registry keys that we made
/// ourselves; a name from outside goes through `JoinUntrusted`.
std::wstring JoinWithBackslash(std::wstring_view left, std::wstring_view right);

/// `JoinWithBackslash` over any number of elements.
template <typename... More>
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name, const More&... more)
{
    if constexpr (sizeof...(More) == 0)
        return JoinWithBackslash(folder, name);
    else
        return JoinPath(JoinWithBackslash(folder, name), more...);
}

/// The path without its last element: "C:\a\b" gives "C:\a", "C:\a" gives "C:\", and "a" gives "". A root stays.
std::wstring GetParentFolder(std::wstring_view path);

/// What follows the last separator.
std::wstring GetFileName(std::wstring_view path);

/// The file name from its last dot on, as in ".exe"; empty when it has none.
std::wstring GetExtension(std::wstring_view path);
std::wstring RemoveExtension(std::wstring_view path);

/// "C:\" or "\\server\share"; empty unless the path is absolute.
std::wstring GetPathRoot(std::wstring_view path);

/// Whether the path starts at a drive's root or a share. "C:a", "\a" and device paths ("\\?\", "\\.\") don't.
bool IsAbsolutePath(std::wstring_view path);

/// An empty path stays empty: it must not turn into the current drive's root.
std::wstring WithTrailingBackslash(std::wstring_view path);

/// Also of a root: "C:\" gives "C:".
std::wstring WithoutTrailingBackslash(std::wstring_view path);

std::wstring ToBackslashes(std::wstring_view path);
std::wstring ToForwardSlashes(std::wstring_view path);

/// A relative path resolved against the current folder; any other path unchanged.
std::wstring GetFullPath(const std::wstring& path);

/// The path as Windows will read it: absolute, with single backslashes, without "." and ".." elements, and without a
/// trailing backslash unless it is a drive's root. Empty when the path is empty or malformed.
std::wstring NormalizePath(std::wstring_view path);

/// The verbatim form of an absolute path ("\\?\C:\…", "\\?\UNC\server\…"), which may be of any length and whose
/// names Windows takes exactly as they are; and back to the ordinary form.
std::wstring ToVerbatim(std::wstring_view path);
std::wstring FromVerbatim(std::wstring_view path);

/// Whether both name the same place once normalised, whatever their case. Links aren't followed.
bool IsSamePath(std::wstring_view left, std::wstring_view right);

/// Whether `path` lies below `folder`, by whole elements: "C:\Games\AB" isn't inside "C:\Games\A".
bool IsInsideFolder(std::wstring_view path, std::wstring_view folder);
bool IsSameOrInsideFolder(std::wstring_view path, std::wstring_view folder);

} // namespace qel
