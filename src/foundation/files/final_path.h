#pragma once

#include "foundation/base/win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel {

// A path's text says little about where it leads: any folder on the way may be a link, a junction or a substituted
// drive. What must stay inside a folder is judged by these.

/// Where an open file or folder really lies, as an ordinary path ("C:\…", or "\\server\share\…"). Empty when Windows
/// can't tell.
std::optional<std::wstring> GetFinalPath(HANDLE handle);

/// Where `path` really leads, as far as it exists: the final path of its longest part that exists, followed by the
/// names of the rest. Empty for a path that isn't absolute, or when that place can't be told.
std::optional<std::wstring> ResolvePath(std::wstring_view path);

/// What the last element of `path` leads to when it is a link to another place: Wine lists a link to a file as that
/// file, and deleting it by its name deletes the file behind it, so only the final path tells. `folder` is where the
/// folder that holds `path` really lies (its `ResolvePath`, which the files of one folder share), empty when that
/// can't be told. Empty when `path` is the file or folder itself, or can't be opened.
std::optional<std::wstring> FindLinkTarget(const std::wstring& path, const std::optional<std::wstring>& folder);

} // namespace qel
