#pragma once

#include "foundation/base/result.h"
#include "foundation/base/win32.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {

// Files and folders by name. Whatever fails and gives a bool leaves its reason in the thread's last error.

/// What a folder records about one of its entries.
struct FileInfo
{
    DWORD attributes = 0;
    uint64_t size = 0;
    FILETIME last_write{};

    bool IsFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }

    /// A junction, symbolic link or other reparse point: what it leads to may lie anywhere.
    bool IsLink() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
};

struct FolderEntry : FileInfo
{
    std::wstring name;
};

/// These don't open the file, which makes them cheap, and a wildcard matches nothing.
std::optional<FileInfo> GetFileInfo(const std::wstring& path);
std::optional<uint64_t> GetFileSizeByName(const std::wstring& path);
bool PathExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

/// True only when nothing is found under `path` by any of the names that the file system keeps; false also when the
/// look itself fails, as for want of access.
bool IsSurelyMissing(const std::wstring& path);

/// What its folder records of one entry, with the name under which the folder keeps it: that may differ from the last
/// element of `path`, by case or because the file system found the entry by an alias. Empty when there is none.
std::optional<FolderEntry> FindEntry(const std::wstring& path);

/// The entries of a folder that match `pattern`, without "." and "..". None when it can't be read.
std::vector<FolderEntry> ListFolder(const std::wstring& folder, std::wstring_view pattern = L"*");

/// Creates the folder and the missing ones above it. True when it is a folder afterwards.
bool CreateFolderPath(const std::wstring& path, SECURITY_ATTRIBUTES* security = nullptr);

/// `CreateFolderPath` with `CFileSecurity`'s access list, so that every user can update what goes in there.
bool CreateFolderPathSecure(const std::wstring& path);

/// Creates the folders above a file.
bool CreateParentFolders(const std::wstring& file_path, SECURITY_ATTRIBUTES* security = nullptr);
bool CreateParentFoldersSecure(const std::wstring& file_path);

/// Lets a read-only, hidden or system file be overwritten or deleted. True when it had to be changed, and was.
bool MakeWritable(const std::wstring& path);

/// Deletes one file, read-only or not. True when it is gone, also if it never was there.
bool RemoveFile(const std::wstring& path);

/// Moves a file over its target, and keeps trying for six seconds while either is held by another process, or until the
/// event `cancel` is set. A failure carries the last try's error. Without a source, the target is left alone.
Result<> MoveFileWithRetry(const std::wstring& source, const std::wstring& target, HANDLE cancel = nullptr);

/// Copies a file, also over a read-only or system one.
Result<> CopyFileOverwrite(const std::wstring& source, const std::wstring& target);

} // namespace qel
