#pragma once

#include "foundation/base/win32.h"
#include "foundation/serial/serializable.h"

#include <cstdint>
#include <string>

namespace qel {

class JsonValue;

// Each item's `ParseJson` reads one element of its list into a new item. It is false when a path, key or value is too
// long: the item would do something other than what was meant without it.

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
struct CQELUninstallItem : CZQSerializable
{
    UninstallItemType type = UninstallItemType::File;
    std::wstring path;
    bool has_confirm = false;
    std::wstring confirm_message;

    bool ParseJson(const JsonValue& element);

private:
    ObjectTag Tag() const override { return {.class_id = 0x7569}; }
    void EncodeMembers(CZQSerializableEncoder& encoder) const override;
    bool DecodeMembers(CZQSerializableDecoder& decoder) override;
};

/// One shortcut that the install creates.
struct QELShortcutItem : CZQSerializable
{
    std::wstring path;
    std::wstring target;
    int32_t index = 0;
    std::wstring arg;

    bool ParseJson(const JsonValue& element);

private:
    ObjectTag Tag() const override { return {.class_id = 0x7369}; }
    void EncodeMembers(CZQSerializableEncoder& encoder) const override;
    bool DecodeMembers(CZQSerializableDecoder& decoder) override;
};

/// One registry value that the install writes.
struct QELExtraRegistryItem : CZQSerializable
{
    std::wstring root_key;
    std::wstring key_name;
    std::wstring value_name;
    std::wstring value;
    uint32_t type = REG_NONE;
    bool is_64bit = false;

    bool ParseJson(const JsonValue& element);

private:
    ObjectTag Tag() const override { return {.class_id = 0x7269}; }
    void EncodeMembers(CZQSerializableEncoder& encoder) const override;
    bool DecodeMembers(CZQSerializableDecoder& decoder) override;
};

} // namespace qel
