#include "foundation/registry/registry.h"

#include "foundation/base/immortal.h"
#include "foundation/base/last_error.h"
#include "foundation/base/unique.h"
#include "foundation/system/machine.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kUsualValueSize = 1024;
constexpr size_t kLeastDeletableTreeDepth = 2;

struct KeyPlace
{
    HKEY root;
    std::wstring subkey;
};

struct ValuePlace
{
    std::wstring_view key;
    std::wstring name;
};

std::optional<KeyPlace> ParseKey(std::wstring_view key)
{
    const std::pair<std::wstring_view, HKEY> roots[] = {
        {L"HKLM\\", HKEY_LOCAL_MACHINE}, {L"HKCU\\", HKEY_CURRENT_USER}, {L"HKCR\\", HKEY_CLASSES_ROOT}};

    for (const auto& [prefix, root] : roots)
    {
        if (StartsWithNoCase(key, prefix))
            return KeyPlace{root, std::wstring(key.substr(prefix.size()))};
    }
    return std::nullopt;
}

/// Without a backslash the key is empty, and so no key text.
ValuePlace SplitValuePath(std::wstring_view path)
{
    const size_t backslash = path.rfind(L'\\');
    if (backslash == path.npos)
        return {};
    return {path.substr(0, backslash), std::wstring(path.substr(backslash + 1))};
}

REGSAM ToAccessFlag(RegistryView view)
{
    return view == RegistryView::Bits32 ? KEY_WOW64_32KEY : view == RegistryView::Bits64 ? KEY_WOW64_64KEY : 0;
}

/// Registry calls return their error; the rest of Windows, and our callers, look at the thread's.
bool Succeeded(LSTATUS status)
{
    return status == ERROR_SUCCESS || FailWith(static_cast<DWORD>(status));
}

UniqueKey OpenKey(HKEY root, const std::wstring& subkey, REGSAM access, RegistryView view)
{
    HKEY key = nullptr;
    const bool opened = Succeeded(RegOpenKeyExW(root, subkey.c_str(), 0, access | ToAccessFlag(view), &key));
    return UniqueKey(opened ? key : nullptr);
}

UniqueKey OpenKey(std::wstring_view key, REGSAM access, RegistryView view)
{
    const std::optional<KeyPlace> place = ParseKey(key);
    return place ? OpenKey(place->root, place->subkey, access, view) : UniqueKey();
}

std::vector<std::wstring> ListSubkeys(const UniqueKey& key)
{
    std::vector<std::wstring> names;
    wchar_t name[kMaxKeyNameLength + 1];
    while (key && RegEnumKeyW(key.Get(), static_cast<DWORD>(names.size()), name, ARRAYSIZE(name)) == ERROR_SUCCESS)
        names.emplace_back(name);
    return names;
}

/// Windows skips an empty element and stops reading at a zero: either way it would take a key above the one meant.
bool IsCompleteSubkey(std::wstring_view subkey, size_t least_depth)
{
    const std::vector<std::wstring_view> elements = Split(subkey, L'\\');
    return elements.size() >= least_depth && std::ranges::none_of(elements, &std::wstring_view::empty) &&
           subkey.find(L'\0') == subkey.npos;
}

/// Keys that hold what every program shares, below a hive. A key that is or holds one of them is never deleted.
constexpr std::wstring_view kSharedKeys[] = {
    L"Software\\Classes\\CLSID",
    L"Software\\Classes\\Interface",
    L"Software\\Classes\\TypeLib",
    L"Software\\Classes\\AppID",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    L"Software\\Microsoft\\Windows NT\\CurrentVersion",
};

/// The elements below the hive, with the classes' and the 32-bit view's other names taken back to the usual ones.
std::vector<std::wstring_view> CanonicalElements(std::wstring_view key)
{
    // Windows skips an empty element, so it names nothing.
    std::vector<std::wstring_view> elements = SplitNonEmpty(key, L"\\");
    const bool is_classes = !elements.empty() && EqualsNoCase(elements.front(), L"HKCR");
    if (!elements.empty())
        elements.erase(elements.begin());
    if (elements.size() > 1 && EqualsNoCase(elements[0], L"Software") && EqualsNoCase(elements[1], L"Wow6432Node"))
        elements.erase(elements.begin() + 1);
    if (is_classes)
        elements.insert(elements.begin(), {L"Software", L"Classes"});
    return elements;
}

bool SameElement(std::wstring_view left, std::wstring_view right)
{
    return EqualsNoCase(left, right);
}

/// Whether `key` is `path` or lies below it, by elements compared in any case.
bool IsWithin(const std::vector<std::wstring_view>& key, std::wstring_view path)
{
    const std::vector<std::wstring_view> wanted = Split(path, L'\\');
    return key.size() >= wanted.size() && std::equal(wanted.begin(), wanted.end(), key.begin(), SameElement);
}

/// Whether `key` is `path` or lies above it.
bool Holds(const std::vector<std::wstring_view>& key, std::wstring_view path)
{
    const std::vector<std::wstring_view> below = Split(path, L'\\');
    return key.size() <= below.size() && std::equal(key.begin(), key.end(), below.begin(), SameElement);
}

} // namespace

bool IsDeletableKey(std::wstring_view key)
{
    const std::vector<std::wstring_view> elements = CanonicalElements(key);
    const size_t depth = elements.size();
    const bool is_vendors =
        (depth == 2 && IsWithin(elements, L"Software")) || (depth == 3 && IsWithin(elements, L"Software\\Microsoft"));
    return ParseKey(key) && depth >= 2 && !IsWithin(elements, L"SYSTEM") && !is_vendors &&
           std::ranges::none_of(kSharedKeys, [&](std::wstring_view shared) { return Holds(elements, shared); });
}

RegistryValue RegQueryValueInKey(HKEY root, const std::wstring& subkey, const std::wstring& name, RegistryView view)
{
    const UniqueKey key = OpenKey(root, subkey, KEY_QUERY_VALUE, view);
    if (!key)
        return {};

    Bytes data(kUsualValueSize);
    DWORD type = REG_NONE;
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA)
    {
        auto size = static_cast<DWORD>(data.size());
        status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.data(), &size);
        data.resize(size);
    }
    return Succeeded(status) ? RegistryValue(type, std::move(data)) : RegistryValue();
}

RegistryValue RegQueryValueByPath(std::wstring_view key, const std::wstring& name, RegistryView view)
{
    const std::optional<KeyPlace> place = ParseKey(key);
    return place ? RegQueryValueInKey(place->root, place->subkey, name, view) : RegistryValue();
}

RegistryValue RegQueryValueByFullPath(std::wstring_view path, RegistryView view)
{
    const ValuePlace place = SplitValuePath(path);
    return RegQueryValueByPath(place.key, place.name, view);
}

bool RegSetValueInKey(HKEY root, const std::wstring& subkey, const std::wstring& name, const RegistryValue& value,
                      RegistryView view)
{
    if (!value.Exists())
        return FailWith(ERROR_INVALID_DATA);

    UniqueKey key;
    const ByteView data = value.Data();
    return Succeeded(RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | ToAccessFlag(view), nullptr, key.Put(), nullptr)) &&
           Succeeded(
               RegSetValueExW(key.Get(), name.c_str(), 0, value.Type(), data.data(), static_cast<DWORD>(data.size())));
}

bool RegSetValueByPath(std::wstring_view key, const std::wstring& name, const RegistryValue& value, RegistryView view)
{
    const std::optional<KeyPlace> place = ParseKey(key);
    return place && RegSetValueInKey(place->root, place->subkey, name, value, view);
}

bool RegSetValueByFullPath(std::wstring_view path, const RegistryValue& value, RegistryView view)
{
    const ValuePlace place = SplitValuePath(path);
    return RegSetValueByPath(place.key, place.name, value, view);
}

bool RegDeleteValueByPath(std::wstring_view key, const std::wstring& name, RegistryView view)
{
    const UniqueKey opened = OpenKey(key, KEY_SET_VALUE, view);
    return opened && Succeeded(RegDeleteValueW(opened.Get(), name.c_str()));
}

bool RegDeleteValueByFullPath(std::wstring_view path, RegistryView view)
{
    const ValuePlace place = SplitValuePath(path);
    return RegDeleteValueByPath(place.key, place.name, view);
}

bool RegKeyExistsByPath(std::wstring_view key, RegistryView view)
{
    return static_cast<bool>(OpenKey(key, KEY_QUERY_VALUE, view));
}

std::vector<std::wstring> RegListSubkeysByPath(std::wstring_view key, RegistryView view)
{
    return ListSubkeys(OpenKey(key, KEY_ENUMERATE_SUB_KEYS, view));
}

bool RegDeleteKeyInView(HKEY root, const std::wstring& subkey, RegistryView view)
{
    if (!IsCompleteSubkey(subkey, 1))
        return FailWith(ERROR_ACCESS_DENIED);
    return Succeeded(RegDeleteKeyExW(root, subkey.c_str(), ToAccessFlag(view), 0));
}

bool RegDeleteKeyByPath(std::wstring_view key, RegistryView view)
{
    if (!IsDeletableKey(key))
        return FailWith(ERROR_ACCESS_DENIED);
    const std::optional<KeyPlace> place = ParseKey(key);
    return place && RegDeleteKeyInView(place->root, place->subkey, view);
}

bool RegDeleteTreeInKey(HKEY root, const std::wstring& subkey, RegistryView view)
{
    if (!IsCompleteSubkey(subkey, kLeastDeletableTreeDepth))
        return FailWith(ERROR_ACCESS_DENIED);

    for (const std::wstring& child : ListSubkeys(OpenKey(root, subkey, KEY_ENUMERATE_SUB_KEYS, view)))
    {
        if (!RegDeleteTreeInKey(root, JoinWithBackslash(subkey, child), view))
            return false;
    }
    return RegDeleteKeyInView(root, subkey, view);
}

bool RegDeleteTreeByPath(std::wstring_view key)
{
    if (!IsDeletableKey(key))
        return FailWith(ERROR_ACCESS_DENIED);
    const std::optional<KeyPlace> place = ParseKey(key);
    return place && RegDeleteTreeInKey(place->root, place->subkey, RegistryView::Bits32);
}

std::wstring GetUninstallKeyPath()
{
    return Format(L"%s\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                  IsAdministrator() ? L"HKLM" : L"HKCU");
}

bool RegValueExistsByFullPath(std::wstring_view path)
{
    return RegQueryValueByFullPath(path, RegistryView::Own).Exists();
}

bool RegSetDwordByFullPath(std::wstring_view path, uint32_t value)
{
    return RegSetValueByFullPath(path, value, RegistryView::Own);
}

std::wstring GetInternetExplorerVersion()
{
    const auto read = [](const wchar_t* name) {
        return RegQueryValueByPath(L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer", name, RegistryView::Own).Text();
    };
    // From version 10 on, "Version" stays at 9 for the sake of old programs.
    if (std::optional<std::wstring> version = read(L"svcVersion"))
        return *std::move(version);
    return read(L"Version").value_or(std::wstring());
}

Registry& Registry::GetInstance()
{
    static Immortal<Registry> registry;
    return *registry;
}

bool Registry::HasRootPathValue(std::wstring_view root_word, std::wstring_view subkey_path)
{
    return RegQueryValueByPath(std::wstring(root_word).append(subkey_path), L"RootPath").Text().has_value();
}

std::wstring Registry::MakeFullPath(std::wstring_view root_word, std::wstring_view path)
{
    const size_t backslash = path.find(L'\\');
    if (backslash == path.npos)
        return std::wstring(path);
    return std::wstring(root_word).append(path.substr(backslash));
}

void Registry::ResolveRoot(std::wstring_view key)
{
    const size_t backslash = key.find(L'\\');
    if (backslash == key.npos)
        return;

    const std::wstring_view subkey_path = key.substr(backslash);
    const std::scoped_lock lock(mutex_);
    if (HasRootPathValue(L"HKLM", subkey_path))
        root_word_ = L"HKLM";
    else if (HasRootPathValue(L"HKCU", subkey_path))
        root_word_ = L"HKCU";
    else
        root_word_ = ToUpper(key.substr(0, backslash));
}

std::wstring Registry::GetRoot() const
{
    const std::scoped_lock lock(mutex_);
    return root_word_;
}

// Without a root word these texts begin with a backslash, which no operation accepts.

RegistryValue Registry::ReadValue(std::wstring_view path) const
{
    return RegQueryValueByFullPath(MakeFullPath(GetRoot(), path));
}

bool Registry::WriteValue(std::wstring_view path, const RegistryValue& value) const
{
    return RegSetValueByFullPath(MakeFullPath(GetRoot(), path), value);
}

bool Registry::WriteValueIn(std::wstring_view key, std::wstring_view name, const RegistryValue& value) const
{
    return WriteValue(JoinWithBackslash(key, name), value);
}

} // namespace qel
