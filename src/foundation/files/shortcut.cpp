#include "foundation/files/shortcut.h"

#include "foundation/base/com.h"
#include "foundation/base/unique.h"
#include "foundation/files/file_system.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <intshcut.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

namespace qel {
namespace {

constexpr std::wstring_view kUrlPrefixes[] = {L"http://", L"https://", L"ftp://", L"qel://", L"qelj://"};

bool Save(const ComPtr<IPersistFile>& file, std::wstring path, std::wstring_view extension)
{
    if (!EndsWithNoCase(path, extension))
        path += extension;
    return file && CreateParentFolders(path) && file->Save(path.c_str(), TRUE) == S_OK;
}

} // namespace

bool CreateShortcut(const std::wstring& target, const std::wstring& shortcut_path, const std::wstring& arguments,
                    const std::wstring& icon_file, int icon_index)
{
    if (std::ranges::any_of(kUrlPrefixes, [&](std::wstring_view prefix) { return StartsWithNoCase(target, prefix); }))
        return CreateUrlShortcut(target, shortcut_path, {}, icon_file, icon_index);
    return CreateLinkShortcut(target, shortcut_path, arguments, icon_index);
}

bool CreateLinkShortcut(const std::wstring& target, const std::wstring& shortcut_path, const std::wstring& arguments,
                        int icon_index)
{
    const std::wstring folder = GetParentFolder(target);
    const auto link = ComPtr<IShellLinkW>::Create(CLSID_ShellLink);
    if (folder.empty() || shortcut_path.empty() || !link || FAILED(link->SetPath(target.c_str())))
        return false;

    link->SetDescription(L"");
    link->SetArguments(arguments.c_str());
    link->SetIconLocation(target.c_str(), icon_index);
    link->SetWorkingDirectory(folder.c_str());
    return Save(link.As<IPersistFile>(), shortcut_path, L".lnk");
}

bool CreateUrlShortcut(const std::wstring& url, const std::wstring& shortcut_path, const std::wstring& description,
                       const std::wstring& icon_file, int icon_index)
{
    const auto locator = ComPtr<IUniformResourceLocatorW>::Create(CLSID_InternetShortcut, IID_IUniformResourceLocatorW);
    if (url.empty() || shortcut_path.empty() || !locator || FAILED(locator->SetURL(url.c_str(), 0)))
        return false;

    // Not every shell's Internet shortcut is a shell link too; it then keeps its default look.
    if (const ComPtr<IShellLinkW> link = locator.As<IShellLinkW>())
    {
        if (!icon_file.empty())
            link->SetIconLocation(icon_file.c_str(), icon_index);
        if (!description.empty())
            link->SetDescription(description.c_str());
    }
    return Save(locator.As<IPersistFile>(), shortcut_path, L".url");
}

bool RetargetUrlShortcut(const std::wstring& shortcut_path, const std::wstring& url)
{
    const auto locator = ComPtr<IUniformResourceLocatorW>::Create(CLSID_InternetShortcut, IID_IUniformResourceLocatorW);
    const ComPtr<IPersistFile> file = locator.As<IPersistFile>();
    UniqueTaskMemory<wchar_t*> current;
    if (!file || FAILED(file->Load(shortcut_path.c_str(), STGM_READ)) || FAILED(locator->GetURL(current.Put())))
        return false;

    if (current && UrlCompareW(current.Get(), url.c_str(), TRUE) == 0)
        return true;
    return SUCCEEDED(locator->SetURL(url.c_str(), 0)) && file->Save(shortcut_path.c_str(), TRUE) == S_OK;
}

} // namespace qel
