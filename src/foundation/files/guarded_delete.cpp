#include "foundation/files/guarded_delete.h"

#include "foundation/base/last_error.h"
#include "foundation/base/unique.h"
#include "foundation/files/file_identity.h"
#include "foundation/files/file_system.h"
#include "foundation/files/final_path.h"
#include "foundation/files/folders.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"

#include <algorithm>
#include <set>
#include <shlobj.h>

namespace qel {
namespace {

// clang-format off
constexpr int kProtectedShellFolders[] = {
    CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_FONTS,
    CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86,
    CSIDL_PROFILE, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA,
    CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_MYPICTURES, CSIDL_MYMUSIC, CSIDL_MYVIDEO, CSIDL_FAVORITES,
    CSIDL_PROGRAMS, CSIDL_STARTUP, CSIDL_ADMINTOOLS, CSIDL_SENDTO, CSIDL_TEMPLATES,
    CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_PICTURES, CSIDL_COMMON_MUSIC,
    CSIDL_COMMON_VIDEO, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTUP, CSIDL_COMMON_ADMINTOOLS,
};
// clang-format on

// Newer folders, which have no number.
const KNOWNFOLDERID* const kProtectedKnownFolders[] = {&FOLDERID_Downloads, &FOLDERID_SavedGames,
                                                       &FOLDERID_LocalAppDataLow, &FOLDERID_Public};

// The shell doesn't tell a 32-bit process about the folders of 64-bit programs.
constexpr const wchar_t* kProtectedVariables[] = {L"ProgramW6432", L"CommonProgramW6432", L"TEMP", L"TMP"};

using PathSet = std::set<std::wstring, LessNoCase>;

/// Where a path really leads, through links and substituted drives. The path itself when that can't be told.
std::wstring ResolveLinks(const std::wstring& path)
{
    const UniqueHandle folder = OpenForAttributes(path);
    return (folder ? GetFinalPath(folder.Get()) : std::nullopt).value_or(path);
}

std::optional<std::wstring> FindKnownFolder(const KNOWNFOLDERID& id)
{
    UniqueTaskMemory<wchar_t*> path;
    if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, path.Put())))
        return std::nullopt;
    return path.Get();
}

std::vector<std::wstring> ListSystemFolders()
{
    std::vector<std::wstring> folders{GetWindowsFolder()};
    const auto add = [&](const std::optional<std::wstring>& folder) {
        if (folder && IsAbsolutePath(*folder))
            folders.push_back(NormalizePath(*folder));
    };

    for (const int csidl : kProtectedShellFolders)
        add(GetShellFolder(csidl, IfMissing::Leave));
    for (const KNOWNFOLDERID* id : kProtectedKnownFolders)
        add(FindKnownFolder(*id));
    for (const wchar_t* name : kProtectedVariables)
        add(ReadSystemText([&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(name, buffer, size); }));

    // Other users' profiles lie beside our own.
    if (const std::optional<std::wstring> profiles = FindKnownFolder(FOLDERID_UserProfiles))
    {
        for (const FolderEntry& entry : ListFolder(*profiles))
            add(JoinPath(*profiles, entry.name));
    }
    return folders;
}

/// The system's folders and all that hold them. Not cached: the player may move one while we run.
PathSet ListProtectedFolders()
{
    PathSet folders;
    for (const std::wstring& folder : ListSystemFolders())
    {
        for (std::wstring path : {folder, ResolveLinks(folder)})
        {
            while (folders.insert(path).second)
                path = GetParentFolder(path);
        }
    }
    return folders;
}

bool IsProtected(const std::wstring& path)
{
    const PathSet folders = ListProtectedFolders();
    for (const std::wstring& name : {path, ResolveLinks(path)})
    {
        if (!IsAbsolutePath(name) || name == GetPathRoot(name) || folders.contains(name))
            return true;
    }

    const std::optional<FileIdentity> identity = IdentifyFile(path);
    return identity &&
           std::ranges::any_of(folders, [&](const auto& folder) { return IdentifyFile(folder) == identity; });
}

bool RemoveEmptyFolder(const std::wstring& path)
{
    MakeWritable(path);
    return RemoveDirectoryW(path.c_str());
}

/// `RemoveFileItself` of a file whose folder really lies at `folder`.
FileRemoval RemoveFileIn(const std::wstring& path, const std::optional<std::wstring>& folder)
{
    if (FindLinkTarget(path, folder))
        return FileRemoval::LeftLink;
    return RemoveFile(path) ? FileRemoval::Removed : FileRemoval::Failed;
}

/// `folder` is where the folder that holds `path` really lies; it is asked once for all that the folder holds.
bool RemoveTree(const std::wstring& path, const FileInfo& info, const DeleteObserver& observer,
                const std::optional<std::wstring>& folder)
{
    // What resists is left, and makes the removal of every folder above it fail.
    if (info.IsFolder() && !info.IsLink())
    {
        const std::optional<std::wstring> resolved = ResolvePath(FromVerbatim(path));
        for (const FolderEntry& entry : ListFolder(path))
            RemoveTree(JoinPath(path, entry.name), entry, observer, resolved);
    }

    const FileRemoval removal = info.IsFolder() ? (RemoveEmptyFolder(path) ? FileRemoval::Removed : FileRemoval::Failed)
                                                : RemoveFileIn(path, folder);
    if (observer)
    {
        const KeepLastError keep;
        observer(FromVerbatim(path), info, removal);
    }
    return removal == FileRemoval::Removed;
}

} // namespace

FileRemoval RemoveFileItself(const std::wstring& path)
{
    return RemoveFileIn(path, ResolvePath(GetParentFolder(NormalizePath(FromVerbatim(path)))));
}

bool IsDeletableFolder(const std::wstring& path)
{
    // A colon after the drive's would name a stream, which is yet another way to spell a folder.
    constexpr size_t kAfterDrive = 2;
    if (!IsAbsolutePath(path) || path.find_first_of(L"*?<>\":", kAfterDrive) != path.npos)
        return false;
    return !IsProtected(NormalizePath(path));
}

bool DeleteFolderTree(const std::wstring& path, const DeleteObserver& observer)
{
    if (!IsDeletableFolder(path))
        return FailWith(ERROR_ACCESS_DENIED);

    const std::wstring folder = ToVerbatim(NormalizePath(path));
    const std::optional<FileInfo> info = GetFileInfo(folder);
    if (!info)
        return false;
    return info->IsFolder() ? RemoveTree(folder, *info, observer, std::nullopt) : FailWith(ERROR_DIRECTORY);
}

} // namespace qel
