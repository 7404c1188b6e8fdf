#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// A relative name that came from a server or an archive, with single backslashes and without "." elements.
/// Empty when the name is empty or rooted, holds a colon, a wildcard or a control character, has an element that ends
/// in a dot or a blank ("..", "a.exe.") or names a device ("nul.txt"), or names nothing but the folder that it starts
/// from.
std::optional<std::wstring> CleanUntrustedName(std::wstring_view name);

/// Joins a name that came from a server or an archive to `root`.
/// Empty when the name could reach outside `root` or name a device, and when `root` is empty.
std::optional<std::wstring> JoinUntrusted(std::wstring_view root, std::wstring_view name);

/// Whether a name from outside is acceptable as one element: a file or folder name without separators.
bool IsPlainFileName(std::wstring_view name);

/// The form of a name by which Windows finds its file: two names reach one file exactly when their keys are equal.
/// Case is folded code unit by code unit, as `LCMapStringW` with `LCMAP_UPPERCASE` and without
/// `LCMAP_LINGUISTIC_CASING` folds it: the file system's own rule, which NTFS keeps as its upcase table. Nothing else
/// is folded: the name must have come through `CleanUntrustedName`, and two Unicode normal forms of a name are two
/// files, as they are to Windows.
std::wstring FileNameKey(std::wstring_view name);

/// The clean names of one list, archive or manifest, which is refused whole when two of them reach one file.
class FileNameSet
{
public:
    /// Adds `name`, unless an earlier name reaches the same file: then gives that one, and adds nothing.
    std::optional<std::wstring> Add(std::wstring_view name);

    /// The name that reaches the same file as `name`, or null.
    const std::wstring* Find(std::wstring_view name) const;

    /// A name that lies inside the folder `name`, or null.
    const std::wstring* FindInside(std::wstring_view name) const;

    size_t size() const { return names_.size(); }

private:
    std::map<std::wstring, std::wstring, std::less<>> names_; // by key
};

} // namespace qel
