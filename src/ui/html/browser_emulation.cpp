#include "ui/html/browser_emulation.h"

#include "foundation/registry/registry.h"
#include "foundation/text/numbers.h"

namespace qel {
namespace {

std::wstring SettingPath(std::wstring_view program_name)
{
    return L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION\\" +
           std::wstring(program_name);
}

/// 11000 for version "11.0.9600"; 0 when there is none.
uint32_t InstalledEmulation()
{
    const std::wstring version = GetInternetExplorerVersion();
    const size_t dot = version.find(L'.');
    return dot == std::wstring::npos ? 0 : static_cast<uint32_t>(LeadingInt(version.substr(0, dot) + L"000"));
}

} // namespace

bool SetBrowserEmulation(std::wstring_view program_name)
{
    const std::wstring path = SettingPath(program_name);
    if (RegValueExistsByFullPath(path))
        return true;

    const uint32_t emulation = InstalledEmulation();
    return emulation != 0 && RegSetDwordByFullPath(path, emulation);
}

bool RemoveBrowserEmulation(std::wstring_view program_name)
{
    return RegDeleteValueByFullPath(SettingPath(program_name), RegistryView::Own);
}

} // namespace qel
