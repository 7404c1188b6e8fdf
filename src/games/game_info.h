#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/enums.h"
#include "games/game_items.h"

namespace qel {

/// The bits of `CQELGameInfo::flags`.
enum class GameFlag : uint32_t
{
    UseStipulation = 0x2,
    GetUserInstallPath = 0x8,
    InstallZorunVint = 0x40,
    InstallMainShortcut = 0x100,
    MinimizeAllWindow = 0x400,
    UseQelUninstall = 0x800,
    ExecuteAfterLocalInstall = 0x1000,
    UseGridDownload = 0x4000,
    UseGridDownloadPatch = 0x8000,
    InstallLauncherOnly = 0x10000,
    NotDeleteTargetPath = 0x20000,
};

/// How the last request to the web API ended.
enum class LoadState
{
    Loaded,
    NotLoaded,

    /// The publisher knows no such game.
    NoContent,
};

/// The key of all games, which stands in a description that names no key of its own.
constexpr wchar_t kDefaultRegistryRootKey[] = L"HKLM\\Software\\Zorun\\";

/// The publisher's description of one game. It comes as JSON from the web API and is cached in a file.
struct CQELGameInfo : CZQSerializable
{
    uint32_t game_code = 0;
    uint32_t channel = 0;
    std::wstring game_id;
    std::wstring game_name;
    uint32_t flags = 0;

    /// The least age of a player. Only a game information file can set it: it has no JSON key.
    uint8_t age_rating = 0;

    std::wstring registry_uninstall_key;
    std::wstring registry_root_key = kDefaultRegistryRootKey;
    std::wstring registry_executable_key = L"%RegRoot%\\Executable";
    std::wstring registry_legacy_executable_key;
    std::vector<QELExtraRegistryItem> extra_registry_list;

    std::wstring setup_file_url;
    std::wstring manifest_name;
    std::wstring install_folder_name;
    std::wstring default_install_root_path;

    /// The prerequisites, as "Passive(a);Passive(b);".
    std::wstring thirdparty_install_text;

    std::wstring shortcut_default_target;
    std::vector<QELShortcutItem> shortcut_install_list;
    std::vector<CQELUninstallItem> additional_uninstall_list;

    std::wstring install_panel_image_url;
    int32_t install_panel_image_width = 0;
    int32_t install_panel_image_height = 0;
    std::wstring patch_panel_image_url;
    int32_t patch_panel_image_width = 0;
    int32_t patch_panel_image_height = 0;

    std::wstring executable_file_name;
    std::wstring executable_file_name_x64;
    std::wstring command_line_info;
    bool duplicate_game_execution = false;
    bool auto_architecture_mode = false;

    /// The least OS version key and DirectX major version; 0 for no requirement.
    uint64_t os_version = 0;
    std::wstring os_version_name = L"Not Used";
    bool x64_only = false;
    uint64_t dx_version = 0;
    std::wstring dx_version_name = L"Not Used";

    uint32_t emergency_patch_version = 0;
    std::wstring emergency_patch_url;
    uint32_t reinstall_version = 0;

    /// The maintenance notice that came with the description, as JSON.
    std::wstring game_maintenance_text;

    LoadState load_state = LoadState::NotLoaded;

    bool Has(GameFlag flag) const { return (flags & ToNumber(flag)) != 0; }

    void SetDefaults() { *this = CQELGameInfo(); }

    /// Reads the members of a UTF-8 JSON object over what the record holds: lists grow and flags are only set.
    /// Members of the wrong kind and over-long paths are skipped. False, with nothing changed, for any other text.
    bool ParseJson(std::string_view text);

    /// Starts from the defaults and asks the web API for `key`. Sets `load_state`, and `error` where there is a code:
    /// the transport's, the HTTP status of an answer that isn't a success, or 927 for a body that isn't a description.
    bool LoadFromAPI(const std::wstring& key, uint32_t* error = nullptr);

    bool SaveToDataFile(const std::wstring& path) const;

    /// False, with nothing changed, unless the whole file is sound and describes a game.
    bool LoadFromDataFile(const std::wstring& path);

    /// The same on the bytes of the file.
    bool ParseDataFile(ByteView file);

private:
    ObjectTag Tag() const override { return {.class_id = 0x6766}; }
    void EncodeMembers(CZQSerializableEncoder& encoder) const override;
    bool DecodeMembers(CZQSerializableDecoder& decoder) override;
};

/// "106534", or "106534_03" for service 3: what the web API calls a game.
std::wstring GameInfoKey(uint32_t game_code, uint32_t service_code);

/// "106534.dat" or "106534_03.dat": the name of a game's information cache.
std::wstring GameInfoFileName(uint32_t game_code, uint32_t service_code);

} // namespace qel
