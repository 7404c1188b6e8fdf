#include "foundation/files/folders.h"

#include "foundation/base/module.h"
#include "foundation/files/file_system.h"
#include "foundation/registry/registry.h"
#include "foundation/system/machine.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"

#include <shlobj.h>

namespace qel {
namespace {

using Folder = std::optional<std::wstring>;

struct PathToken
{
    std::wstring_view name;
    Folder (*find)();
};

constexpr PathToken kPathTokens[] = {
    {L"$DeskTop$",
     [] { return GetShellFolder(IsAdministrator() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY); }},
    {L"$ProgramFiles$", [] { return Folder(GetProgramFilesFolder()); }},
    {L"$ProgramMenu$", [] { return GetShellFolder(IsAdministrator() ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS); }},
    {L"$AppData$", [] { return GetShellFolder(CSIDL_COMMON_APPDATA); }},
    {L"$Windows$", [] { return Folder(GetWindowsFolder()); }},
    {L"$MyDocument$", [] { return GetShellFolder(CSIDL_PERSONAL); }},
    {L"$SystemDrive$", GetSystemDrive},
};

/// A value too long for a path is refused rather than cut: a cut path names another folder.
Folder AsFolder(const RegistryValue& value)
{
    Folder folder = value.Text();
    if (!folder || folder->empty() || folder->size() >= MAX_PATH)
        return std::nullopt;
    return folder;
}

Folder GetCompanyFolder(std::wstring_view company, std::wstring_view name)
{
    if (const Folder root = GetSharedRootOrDefault(company))
        return JoinPath(*root, name);
    return std::nullopt;
}

} // namespace

std::optional<std::wstring> GetShellFolder(int csidl, IfMissing if_missing)
{
    const int flag = if_missing == IfMissing::Create ? CSIDL_FLAG_CREATE : CSIDL_FLAG_DONT_VERIFY;
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl | flag, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK || !path[0])
        return std::nullopt;
    return path;
}

std::wstring GetProgramFilesFolder()
{
    constexpr wchar_t kValuePath[] = L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir";
    constexpr wchar_t kLastResort[] = L"c:\\Program Files";

    if (const Folder folder = GetShellFolder(sizeof(void*) == 8 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES))
        return *folder;
    if (const Folder folder = AsFolder(RegQueryValueByFullPath(kValuePath)))
        return *folder;

    CreateFolderPath(kLastResort);
    return kLastResort;
}

std::wstring GetWindowsFolder()
{
    return ReadSystemText(GetWindowsDirectoryW).value_or(L"C:\\Windows");
}

std::optional<std::wstring> GetSystemFolder()
{
    return ReadSystemText(GetSystemDirectoryW);
}

std::optional<std::wstring> GetSystemDrive()
{
    const Folder folder = GetSystemFolder();
    if (!folder)
        return std::nullopt;
    return folder->substr(0, folder->find(L'\\'));
}

std::optional<std::wstring> GetTempFolder()
{
    const Folder folder = ReadSystemText([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
    if (!folder || !CreateFolderPath(*folder))
        return std::nullopt;
    return WithoutTrailingBackslash(*folder);
}

std::wstring MakeSharedKeyPath(std::wstring_view company)
{
    return Format(L"HKLM\\SOFTWARE\\%s\\Shared", company);
}

std::optional<std::wstring> GetSharedRootFolder(std::wstring_view company)
{
    return AsFolder(RegQueryValueByPath(MakeSharedKeyPath(company), {}));
}

std::optional<std::wstring> GetQELDataFolder(std::wstring_view company, IfMissing if_missing)
{
    Folder folder = GetCompanyFolder(company, L"QEL");
    if (folder && if_missing == IfMissing::Create && !CreateFolderPath(*folder))
        return std::nullopt;
    return folder;
}

std::optional<std::wstring> GetCommonDataFolder(std::wstring_view company)
{
    Folder folder = GetCompanyFolder(company, L"Common");
    if (folder)
        CreateFolderPath(*folder);
    return folder;
}

std::wstring MakeDownloadLibraryValuePath(std::wstring_view company)
{
    return Format(L"HKLM\\SOFTWARE\\%s\\QEL\\ZrDownload", company);
}

std::optional<std::wstring> GetDownloadLibraryFolder(std::wstring_view company)
{
    return AsFolder(RegQueryValueByFullPath(MakeDownloadLibraryValuePath(company)));
}

std::wstring GetModulePath(HMODULE module)
{
    const auto fill = [module](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(module, buffer, size); };
    return ReadSystemText(fill).value_or(std::wstring());
}

std::wstring GetThisModulePath()
{
    return GetModulePath(OwnModule());
}

std::wstring GetProgramPath()
{
    return GetModulePath(nullptr);
}

std::wstring FindSiblingFile(std::wstring_view name)
{
    return JoinPath(GetParentFolder(GetThisModulePath()), name);
}

std::optional<std::wstring> ExpandPathTokens(std::wstring_view path)
{
    std::wstring expanded(path);
    for (const PathToken& token : kPathTokens)
    {
        if (expanded.find(token.name) == expanded.npos)
            continue;

        const Folder folder = token.find();
        if (!folder)
            return std::nullopt;
        expanded = ReplaceAll(expanded, token.name, WithoutTrailingBackslash(*folder));
    }
    return expanded;
}

std::optional<std::wstring> GetSharedRootOrDefault(std::wstring_view company)
{
    if (Folder root = GetSharedRootFolder(company))
        return root;
    if (const Folder data = GetShellFolder(CSIDL_COMMON_APPDATA))
        return JoinPath(*data, company);
    return std::nullopt;
}

} // namespace qel
