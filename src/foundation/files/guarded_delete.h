#pragma once

#include <functional>
#include <string>

namespace qel {

struct FileInfo;

/// Whether a folder may be deleted with all that it holds. Not if its path is relative or has wildcards, if it is a
/// drive's or a share's root, or if it is or holds a Windows, Program Files, profile or shell folder, under any of
/// its names. Code that empties a folder file by file asks this first.
bool IsDeletableFolder(const std::wstring& path);

/// Told of each file, and of each folder after its content, once it has been dealt with.
using DeleteObserver = std::function<void(const std::wstring& path, const FileInfo& info)>;

/// Deletes a folder with all that it holds, read-only or not; links are removed as links, never followed.
/// True when the folder was there and now is gone. Refuses what `IsDeletableFolder` refuses (`ERROR_ACCESS_DENIED`);
/// otherwise deletes as much as it can.
bool DeleteFolderTree(const std::wstring& path, const DeleteObserver& observer = {});

} // namespace qel
