#pragma once

#include "foundation/base/win32.h"

#include <cstdint>
#include <string>

namespace qel {

/// What an uninstall step does with its path. The numbers are stored in the cache.
enum class UninstallItemType : uint8_t
{
    File = 0,
    Folder = 1,
    RegistryKey = 2,
    RegistryValue = 3,

    /// The path is that of a registry value, which names the file or folder.
    RegisteredFile = 4,
    RegisteredFolder = 5,

    /// The path lacks its ending; both ".lnk" and ".url" go.
    Shortcut = 6,
    UnregisterServer = 7,
};

/// One step of a game's uninstallation.
struct CQELUninstallItem
{
    UninstallItemType type = UninstallItemType::File;
    std::wstring path;
    bool has_confirm = false;
    std::wstring confirm_message;
};

/// One shortcut that the install creates.
struct QELShortcutItem
{
    std::wstring path;
    std::wstring target;
    int32_t index = 0;
    std::wstring arg;
};

/// One registry value that the install writes.
struct QELExtraRegistryItem
{
    std::wstring root_key;
    std::wstring key_name;
    std::wstring value_name;
    std::wstring value;
    uint32_t type = REG_NONE;
    bool is_64bit = false;
};

} // namespace qel
