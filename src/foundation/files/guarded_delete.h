#pragma once

#include <functional>
#include <string>

namespace qel {

struct FileInfo;

/// Whether a folder may be deleted with all that it holds. Not if its path is relative or has wildcards, if it is a
/// drive's or a share's root, or if it is or holds a Windows, Program Files, profile or shell folder, under any of
/// its names. Code that empties a folder file by file asks this first.
bool IsDeletableFolder(const std::wstring& path);

enum class FileRemoval
{
    Removed, ///< or was not there
    LeftLink,
    Failed, ///< with the last error set
};

/// Deletes the file at `path`, read-only or not; a missing file is no error. A link to another file is left as it is:
/// under Wine a delete by its name would take the file behind it, which may be anyone's.
FileRemoval RemoveFileItself(const std::wstring& path);

/// Told of each file, and of each folder after its content, once it has been dealt with, and how.
using DeleteObserver = std::function<void(const std::wstring& path, const FileInfo& info, FileRemoval removal)>;

/// Deletes a folder with all that it holds, read-only or not; links to folders are removed as links, never followed,
/// and links to files are left (`RemoveFileItself`).
/// True when the folder was there and now is gone. Refuses what `IsDeletableFolder` refuses (`ERROR_ACCESS_DENIED`);
/// otherwise deletes as much as it can.
bool DeleteFolderTree(const std::wstring& path, const DeleteObserver& observer = {});

} // namespace qel
