#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// A relative name that came from a server or an archive, with single backslashes and without "." elements.
/// Empty when the name is empty or rooted, holds a colon, a wildcard or a control character, has an element that is
/// only dots and blanks ("..") or names a device ("nul.txt"), or names nothing but the folder that it starts from.
std::optional<std::wstring> CleanUntrustedName(std::wstring_view name);

/// Joins a name that came from a server or an archive to `root`.
/// Empty when the name could reach outside `root` or name a device, and when `root` is empty.
std::optional<std::wstring> JoinUntrusted(std::wstring_view root, std::wstring_view name);

/// Whether a name from outside is acceptable as one element: a file or folder name without separators.
bool IsPlainFileName(std::wstring_view name);

} // namespace qel
