#pragma once

#include "foundation/base/win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel {

// Where things live on this machine. A place that can't be found is an empty optional, never an empty text, which would
// lead to a drive's root once a name is joined to it. `company` is the maker's name as folders and keys spell it.

enum class IfMissing
{
    Leave,
    Create,
};

/// The shell folder with that `CSIDL_…` number.
std::optional<std::wstring> GetShellFolder(int csidl, IfMissing if_missing = IfMissing::Create);

/// The Program Files folder of 32-bit programs, for both of our builds.
std::wstring GetProgramFilesFolder();

std::wstring GetWindowsFolder();
std::optional<std::wstring> GetSystemFolder();

/// The system folder's drive, as "C:".
std::optional<std::wstring> GetSystemDrive();

/// The user's temporary folder, without a trailing backslash; created when missing.
std::optional<std::wstring> GetTempFolder();

/// The key whose default value names the root of the folders that the maker's programs share.
std::wstring MakeSharedKeyPath(std::wstring_view company);
std::optional<std::wstring> GetSharedRootFolder(std::wstring_view company);

/// The shared root, or else the company's folder in the application data of all users.
std::optional<std::wstring> GetSharedRootOrDefault(std::wstring_view company);

/// "QEL" under the shared root, or else under the company's folder in the application data of all users.
/// Also empty when it was to be created and couldn't be.
std::optional<std::wstring> GetQELDataFolder(std::wstring_view company, IfMissing if_missing);

/// Its sibling "Common"; created when missing, if that can be done.
std::optional<std::wstring> GetCommonDataFolder(std::wstring_view company);

/// The registry value that names the folder of the grid download libraries.
std::wstring MakeDownloadLibraryValuePath(std::wstring_view company);
std::optional<std::wstring> GetDownloadLibraryFolder(std::wstring_view company);

/// The file of a loaded module. Empty only when `module` isn't one.
std::wstring GetModulePath(HMODULE module);

/// The file of this library, and that of the program that hosts it.
std::wstring GetThisModulePath();
std::wstring GetProgramPath();

/// The full path of the file `name` beside this library, where the launcher keeps the libraries that it loads.
std::wstring FindSiblingFile(std::wstring_view name);

/// Replaces "$DeskTop$", "$ProgramFiles$", "$ProgramMenu$", "$AppData$", "$Windows$", "$MyDocument$" and
/// "$SystemDrive$", in exactly that case. An administrator gets the desktop and the menu of all users.
/// Empty when the path uses a folder that can't be found.
std::optional<std::wstring> ExpandPathTokens(std::wstring_view path);

} // namespace qel
