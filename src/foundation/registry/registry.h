#pragma once

#include "foundation/base/lock.h"
#include "foundation/registry/registry_value.h"

namespace qel {

// The registry by text. A key text is "HKLM\", "HKCU\" or "HKCR\", in any case, and the path below that root; a value
// text ("full path") is a key text, a backslash and the value's name. Any other text makes the operation fail.

enum class RegistryView
{
    Bits32, ///< Where both of our builds keep their records.
    Bits64,
    Own, ///< That of the running process, where the system's components in it look.
};

/// Missing when the value can't be read. An empty name is the key's default value.
///
///     const std::optional<std::wstring> folder = RegQueryValueByPath(key, L"RootPath").Text();
RegistryValue RegQueryValueInKey(HKEY root, const std::wstring& subkey, const std::wstring& name,
                                 RegistryView view = RegistryView::Bits32);
RegistryValue RegQueryValueByPath(std::wstring_view key, const std::wstring& name,
                                  RegistryView view = RegistryView::Bits32);
RegistryValue RegQueryValueByFullPath(std::wstring_view path, RegistryView view = RegistryView::Bits32);

/// Creates the key when it is missing.
bool RegSetValueInKey(HKEY root, const std::wstring& subkey, const std::wstring& name, const RegistryValue& value,
                      RegistryView view = RegistryView::Bits32);
bool RegSetValueByPath(std::wstring_view key, const std::wstring& name, const RegistryValue& value,
                       RegistryView view = RegistryView::Bits32);
bool RegSetValueByFullPath(std::wstring_view path, const RegistryValue& value,
                           RegistryView view = RegistryView::Bits32);

bool RegDeleteValueByPath(std::wstring_view key, const std::wstring& name, RegistryView view = RegistryView::Bits32);
bool RegDeleteValueByFullPath(std::wstring_view path, RegistryView view = RegistryView::Bits32);

bool RegKeyExistsByPath(std::wstring_view key, RegistryView view = RegistryView::Bits32);

/// The names of a key's subkeys; none when it can't be read.
std::vector<std::wstring> RegListSubkeysByPath(std::wstring_view key, RegistryView view = RegistryView::Bits32);

/// Whether a key that a text names may be deleted: the registry's twin of `IsDeletableFolder`. Not a hive or a key
/// right below one, anything in SYSTEM, a vendor's key right below Software or Microsoft's, nor a key that is or holds
/// a list that all programs share (classes, the uninstall list, what starts with Windows), under any name or view.
bool IsDeletableKey(std::wstring_view key);

/// Deletes a key that has no subkeys. The text form refuses what `IsDeletableKey` refuses.
bool RegDeleteKeyInView(HKEY root, const std::wstring& subkey, RegistryView view);
bool RegDeleteKeyByPath(std::wstring_view key, RegistryView view = RegistryView::Bits32);

/// Deletes a key with all below it, stopping at the first that resists. Refuses a path with an empty element, or less
/// than two levels below the root: either is a name that went missing, and would take every sibling with it. The text
/// form, for keys that a game's description or a list names, also refuses what `IsDeletableKey` refuses.
bool RegDeleteTreeInKey(HKEY root, const std::wstring& subkey, RegistryView view);
bool RegDeleteTreeByPath(std::wstring_view key);

/// The parent of the Add/Remove Programs entries: the machine's for an administrator, else the user's.
std::wstring GetUninstallKeyPath();

// For the embedded browser's settings, which it reads in the process's own view.

bool RegValueExistsByFullPath(std::wstring_view path);
bool RegSetDwordByFullPath(std::wstring_view path, uint32_t value);

/// The version of Internet Explorer, "11.0.9600.19036"; empty when the registry doesn't say.
std::wstring GetInternetExplorerVersion();

/// The root, "HKLM" or "HKCU", under which the game of this run keeps its records, whichever its information names.
class Registry
{
public:
    static Registry& GetInstance();

    /// Whether the key `root_word` + `subkey_path` (which begins with a backslash) has a "RootPath" text.
    static bool HasRootPathValue(std::wstring_view root_word, std::wstring_view subkey_path);

    /// `path` with its first element replaced by `root_word`; unchanged when it has only one.
    static std::wstring MakeFullPath(std::wstring_view root_word, std::wstring_view path);

    /// Takes the root under which `key` has a "RootPath", the machine's first; without one, the key's own root.
    void ResolveRoot(std::wstring_view key);

    /// Empty until `ResolveRoot`.
    std::wstring GetRoot() const;

    /// These put the resolved root in place of the text's own, and fail while there is none.
    RegistryValue ReadValue(std::wstring_view path) const;
    bool WriteValue(std::wstring_view path, const RegistryValue& value) const;
    bool WriteValueIn(std::wstring_view key, std::wstring_view name, const RegistryValue& value) const;

private:
    mutable Mutex mutex_; ///< The service provider resolves roots on its own threads while others read them.
    std::wstring root_word_;
};

} // namespace qel
