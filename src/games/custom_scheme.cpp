#include "games/custom_scheme.h"

#include "foundation/registry/registry.h"
#include "foundation/system/os_version.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"

#include <algorithm>

namespace qel {
namespace {

/// The machine's first.
const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};

/// Both registry views share the classes keys, so the process's own view will do.
std::wstring ClassKey(const std::wstring& scheme)
{
    return L"Software\\Classes\\" + scheme;
}

std::wstring BrowserKey(const std::wstring& scheme)
{
    return L"Software\\Microsoft\\Internet Explorer\\ProtocolExecute\\" + scheme;
}

/// A browser reads the view of its own kind, and 64-bit Windows has browsers of both.
std::vector<RegistryView> BrowserViews()
{
    if (IsNativeX64())
        return {RegistryView::Bits32, RegistryView::Bits64};
    return {RegistryView::Bits32};
}

bool RegisterUnder(HKEY root, const std::wstring& scheme, std::wstring_view program)
{
    const auto set = [&](const std::wstring& key, const std::wstring& name, const RegistryValue& value) {
        return RegSetValueInKey(root, key, name, value, RegistryView::Own);
    };
    const auto text = RegistryValue::FromUnterminatedText;

    const std::wstring key = ClassKey(scheme);
    const std::wstring default_value;
    if (!set(key, default_value, text(Format(L"URL:%s protocol", scheme))) ||
        !set(key, L"URL Protocol", std::wstring()) ||
        !set(key + L"\\Shell\\Open\\Command", default_value, text(Format(L"\"%s\" \"%%1\"", program))))
        return false;

    for (const RegistryView view : BrowserViews())
        RegSetValueInKey(root, BrowserKey(scheme), L"WarnOnOpen", uint32_t{0}, view);
    return true;
}

} // namespace

CCustomScheme::CCustomScheme() : name_(CLocaleManager::GetInstance().GetRegion() == Region::Japan ? L"qelj" : L"qel") {}

bool CCustomScheme::IsRegistered() const
{
    return RegKeyExistsByPath(L"HKLM\\" + ClassKey(name_), RegistryView::Own) ||
           RegKeyExistsByPath(L"HKCU\\" + ClassKey(name_), RegistryView::Own);
}

bool CCustomScheme::Register(std::wstring_view file_name) const
{
    const std::optional<std::wstring> folder = GetLauncherDataFolder();
    if (!folder)
        return false;

    file_name = Trim(file_name, L"\"");
    const std::wstring program = IsAbsolutePath(file_name) ? std::wstring(file_name) : JoinPath(*folder, file_name);
    return std::ranges::any_of(kRoots, [&](HKEY root) { return RegisterUnder(root, name_, program); });
}

bool CCustomScheme::Unregister() const
{
    for (const HKEY root : kRoots)
    {
        for (const RegistryView view : BrowserViews())
            RegDeleteKeyInView(root, BrowserKey(name_), view);
        RegDeleteTreeInKey(root, ClassKey(name_), RegistryView::Own);
    }
    return !IsRegistered();
}

} // namespace qel
