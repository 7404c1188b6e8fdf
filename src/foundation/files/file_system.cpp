#include "foundation/files/file_system.h"

#include "foundation/base/event.h"
#include "foundation/base/last_error.h"
#include "foundation/security/security.h"
#include "foundation/system/os_version.h"
#include "foundation/text/path.h"

namespace qel {
namespace {

// Hidden as well: Windows refuses to copy over a hidden file just as over a read-only one.
constexpr DWORD kProtectingAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr Milliseconds kMoveRetryDelays[] = {300ms, 500ms, 700ms, 1000ms, 1500ms, 2000ms};
constexpr Milliseconds kDeleteSettleTime = 100ms;

/// From either of the two records in which Windows gives these fields.
template <typename Record>
FileInfo ToFileInfo(const Record& record)
{
    return {record.dwFileAttributes, uint64_t{record.nFileSizeHigh} << 32 | record.nFileSizeLow,
            record.ftLastWriteTime};
}

bool MeansMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

/// Another thread or process may be making the same folder.
bool CreateOneFolder(const std::wstring& path, SECURITY_ATTRIBUTES* security)
{
    if (CreateDirectoryW(path.c_str(), security))
        return true;

    const KeepLastError keep_error;
    return IsFolder(path);
}

/// False when `cancel` was set.
bool Pause(Milliseconds time, HANDLE cancel)
{
    if (cancel)
        return !WaitForAny({cancel}, time);

    Sleep(ToWaitTime(time));
    return true;
}

DWORD MoveReplacing(const std::wstring& source, const std::wstring& target)
{
    const bool moved = MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return moved ? ERROR_SUCCESS : GetLastError();
}

DWORD DeleteThenMove(const std::wstring& source, const std::wstring& target)
{
    // A missing source must not cost the target.
    if (!PathExists(source))
        return GetLastError();

    if (!IsSamePath(source, target))
        DeleteFileW(target.c_str());
    Sleep(ToWaitTime(kDeleteSettleTime));
    return MoveFileW(source.c_str(), target.c_str()) ? ERROR_SUCCESS : GetLastError();
}

} // namespace

/// By attributes rather than by a search, which would take "*" and "?" in a name for a pattern.
std::optional<FileInfo> GetFileInfo(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA record;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &record))
        return std::nullopt;
    return ToFileInfo(record);
}

std::optional<uint64_t> GetFileSizeByName(const std::wstring& path)
{
    const std::optional<FileInfo> info = GetFileInfo(path);
    if (!info || info->IsFolder())
        return std::nullopt;
    return info->size;
}

bool PathExists(const std::wstring& path)
{
    return GetFileInfo(path).has_value();
}

bool FileExists(const std::wstring& path)
{
    const std::optional<FileInfo> info = GetFileInfo(path);
    return info && !info->IsFolder();
}

bool IsSurelyMissing(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && MeansMissing(GetLastError());
}

bool IsFolder(const std::wstring& path)
{
    const std::optional<FileInfo> info = GetFileInfo(path);
    return info && info->IsFolder();
}

std::optional<FolderEntry> FindEntry(const std::wstring& path)
{
    WIN32_FIND_DATAW record;
    const UniqueFind search(
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &record, FindExSearchNameMatch, nullptr, 0));
    if (!search)
        return std::nullopt;
    return FolderEntry{ToFileInfo(record), record.cFileName};
}

std::vector<FolderEntry> ListFolder(const std::wstring& folder, std::wstring_view pattern)
{
    // Joined to the pattern, an empty path would list the current drive's root.
    if (folder.empty())
        return {};

    WIN32_FIND_DATAW record;
    const UniqueFind search(FindFirstFileW(JoinPath(folder, pattern).c_str(), &record));
    std::vector<FolderEntry> entries;
    for (bool found = static_cast<bool>(search); found; found = FindNextFileW(search.Get(), &record))
    {
        const std::wstring_view name = record.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({ToFileInfo(record), std::wstring(name)});
    }
    return entries;
}

bool CreateFolderPath(const std::wstring& path, SECURITY_ATTRIBUTES* security)
{
    if (IsFolder(path))
        return true;

    // A bare name would land in whatever the current folder happens to be.
    if (path.find_first_of(kPathSeparators) == path.npos)
        return FailWith(ERROR_BAD_PATHNAME);

    if (CreateOneFolder(path, security))
        return true;
    if (GetLastError() != ERROR_PATH_NOT_FOUND)
        return false;

    for (size_t end = GetPathRoot(path).size(); (end = path.find_first_of(kPathSeparators, end + 1)) != path.npos;)
    {
        if (!CreateOneFolder(path.substr(0, end), security))
            return false;
    }
    return CreateOneFolder(path, security);
}

bool CreateFolderPathSecure(const std::wstring& path)
{
    return CreateFolderPath(path, CFileSecurity::GetInstance().Attributes());
}

bool CreateParentFolders(const std::wstring& file_path, SECURITY_ATTRIBUTES* security)
{
    const std::wstring parent = GetParentFolder(file_path);
    return parent.empty() || CreateFolderPath(WithTrailingBackslash(parent), security);
}

bool CreateParentFoldersSecure(const std::wstring& file_path)
{
    return CreateParentFolders(file_path, CFileSecurity::GetInstance().Attributes());
}

bool MakeWritable(const std::wstring& path)
{
    const std::optional<FileInfo> info = GetFileInfo(path);
    return info && (info->attributes & kProtectingAttributes) &&
           SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool RemoveFile(const std::wstring& path)
{
    if (DeleteFileW(path.c_str()))
        return true;

    const DWORD error = GetLastError();
    if (MeansMissing(error))
        return true;
    if (error == ERROR_ACCESS_DENIED && FileExists(path) && MakeWritable(path))
        return DeleteFileW(path.c_str());
    return FailWith(error);
}

Result<> MoveFileWithRetry(const std::wstring& source, const std::wstring& target, HANDLE cancel)
{
    // The replacing move can't be relied on under Windows Vista, so there even the first try is a plain one, and late.
    const bool replacing = !IsWindowsVista();
    DWORD error = replacing ? MoveReplacing(source, target) : ERROR_CANCELLED;
    for (const Milliseconds delay : kMoveRetryDelays)
    {
        if (error == ERROR_SUCCESS || MeansMissing(error) || IsFolder(target) || !Pause(delay, cancel))
            break;
        error = replacing ? MoveReplacing(source, target) : DeleteThenMove(source, target);
    }
    if (error != ERROR_SUCCESS)
        return Failure{L"MoveFile", error};
    return {};
}

Result<> CopyFileOverwrite(const std::wstring& source, const std::wstring& target)
{
    if (FileExists(target))
        MakeWritable(target);
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE))
        return Failure::FromLastError(L"CopyFile");
    return {};
}

} // namespace qel
