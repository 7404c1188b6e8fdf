#pragma once

#include <string>

namespace qel {

/// Whether a folder may be deleted with all that it holds. Not if its path is relative or has wildcards, if it is a
/// drive's or a share's root, or if it is or holds a Windows, Program Files, profile or shell folder, under any of
/// its names. Code that empties a folder file by file asks this first.
bool IsDeletableFolder(const std::wstring& path);

/// Deletes a folder with all that it holds, read-only or not; links are removed as links, never followed.
/// True when the folder was there and now is gone. Refuses what `IsDeletableFolder` refuses (`ERROR_ACCESS_DENIED`);
/// otherwise deletes as much as it can.
bool DeleteFolderTree(const std::wstring& path);

} // namespace qel
