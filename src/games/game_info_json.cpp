// A game's description as the web API delivers it.

#include "games/game_info.h"

#include "foundation/base/shared_tables.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "games/text_limits.h"
#include "services/web/launcher_api.h"

namespace qel {
namespace {

using namespace text_limit;
using Info = CQELGameInfo;

constexpr uint32_t kMalformedAnswer = 927;

template <typename T>
struct Named
{
    std::wstring_view name;
    T value;
};

struct TextMember
{
    std::wstring_view name;
    std::wstring Info::*field;
    TextLimit limit;
};

constexpr TextMember kTexts[] = {
    {L"game_id", &Info::game_id, kGameId},
    {L"game_name", &Info::game_name, kTitle},
    {L"install_folder_name", &Info::install_folder_name, kName},
    {L"shortcut_default_target", &Info::shortcut_default_target, kLongText},
    {L"registry_root_key", &Info::registry_root_key, kLongText},
    {L"registry_uninstall_key", &Info::registry_uninstall_key, kName},
    {L"registry_executable_key", &Info::registry_executable_key, kLongText},
    {L"registry_legacy_executable_key", &Info::registry_legacy_executable_key, kLongText},
    {L"executable_file_name", &Info::executable_file_name, kShortText},
    {L"executable_file_name_x64", &Info::executable_file_name_x64, kShortText},
    {L"setup_file_url", &Info::setup_file_url, kLongText},
    {L"manifest_name", &Info::manifest_name, kPath},
    {L"install_panel_image_url", &Info::install_panel_image_url, kLongText},
    {L"patch_panel_image_url", &Info::patch_panel_image_url, kLongText},
    {L"command_line_info", &Info::command_line_info, kLongText},
    {L"default_install_root_path", &Info::default_install_root_path, kLongText},
    {L"emergency_patch_url", &Info::emergency_patch_url, kLongText},
};

constexpr Named<uint32_t Info::*> kNumbers[] = {
    {L"game_code", &Info::game_code},
    {L"channel", &Info::channel},
    {L"emergency_patch_version", &Info::emergency_patch_version},
    {L"reinstall_version", &Info::reinstall_version},
};

constexpr Named<int32_t Info::*> kPanelSizes[] = {
    {L"install_panel_image_width", &Info::install_panel_image_width},
    {L"install_panel_image_height", &Info::install_panel_image_height},
    {L"patch_panel_image_width", &Info::patch_panel_image_width},
    {L"patch_panel_image_height", &Info::patch_panel_image_height},
};

constexpr Named<bool Info::*> kSwitches[] = {
    {L"x64_only", &Info::x64_only},
    {L"auto_architecture_mode", &Info::auto_architecture_mode},
    {L"duplicate_game_execution", &Info::duplicate_game_execution},
};

constexpr Named<GameFlag> kFlags[] = {
    {L"use_stipulation", GameFlag::UseStipulation},
    {L"get_user_install_path", GameFlag::GetUserInstallPath},
    {L"install_zorun_vint", GameFlag::InstallZorunVint},
    {L"install_main_shortcut", GameFlag::InstallMainShortcut},
    {L"minimize_all_window", GameFlag::MinimizeAllWindow},
    {L"use_qel_uninstall", GameFlag::UseQelUninstall},
    {L"execute_after_localinstall", GameFlag::ExecuteAfterLocalInstall},
    {L"use_griddownload", GameFlag::UseGridDownload},
    {L"use_griddownload_patch", GameFlag::UseGridDownloadPatch},
    {L"install_launcher_only", GameFlag::InstallLauncherOnly},
    {L"not_delete_target_path", GameFlag::NotDeleteTargetPath},
};

constexpr Named<UninstallItemType> kUninstallTypes[] = {
    {L"FILE", UninstallItemType::File},
    {L"FOLDER", UninstallItemType::Folder},
    {L"REG_KEY", UninstallItemType::RegistryKey},
    {L"REG_VALUE", UninstallItemType::RegistryValue},
    {L"FILE_EX", UninstallItemType::RegisteredFile},
    {L"FOLDER_EX", UninstallItemType::RegisteredFolder},
    {L"SHORTCUT", UninstallItemType::Shortcut},
    {L"UNREGSVR", UninstallItemType::UnregisterServer},
};

constexpr Named<uint32_t> kRegistryTypes[] = {
    {L"REG_SZ", REG_SZ},       {L"REG_EXPAND_SZ", REG_EXPAND_SZ}, {L"REG_BINARY", REG_BINARY},
    {L"REG_DWORD", REG_DWORD}, {L"REG_MULTI_SZ", REG_MULTI_SZ},   {L"REG_QWORD", REG_QWORD},
};

/// False only for a text that is too long; any other kind of value just leaves the field alone.
bool ReadText(const JsonValue& value, std::wstring& field, TextLimit limit)
{
    const std::optional<std::wstring> text = value.AsString();
    return !text || limit.Assign(field, *text);
}

template <typename T, size_t Size>
void ReadNamed(const JsonValue& value, T& field, const Named<T> (&names)[Size])
{
    const std::optional<std::wstring> text = value.AsString();
    for (const auto& [name, meaning] : names)
    {
        if (text == name)
            field = meaning;
    }
}

/// The API sends each list as a string that holds the JSON of an array, never as an array itself.
JsonValue UnwrapList(const JsonValue& value)
{
    return JsonValue::Parse(value.StringOrEmpty()).value_or(JsonValue());
}

template <typename Item>
void ReadItems(const JsonValue& value, std::vector<Item>& items)
{
    const JsonValue list = UnwrapList(value);
    for (const JsonValue& element : list.Items())
    {
        Item item;
        if (element.IsObject() && item.ParseJson(element))
            items.push_back(std::move(item));
    }
}

void ReadPrerequisites(const JsonValue& value, std::wstring& field)
{
    const JsonValue list = UnwrapList(value);
    std::wstring text;
    for (const JsonValue& element : list.Items())
    {
        std::wstring name;
        if (element.AsString() && ReadText(element, name, kPath))
            text += Format(L"Passive(%s);", name);
    }
    if (!text.empty())
        kLongText.Assign(field, text);
}

void ReadPlainMembers(const JsonValue& json, Info& info)
{
    for (const auto& [name, field, limit] : kTexts)
        ReadText(json[name], info.*field, limit);
    for (const auto& [name, field] : kNumbers)
        info.*field = json[name].AsUint().value_or(info.*field);
    for (const auto& [name, field] : kPanelSizes)
        info.*field = json[name].AsInt().value_or(info.*field);
    for (const auto& [name, field] : kSwitches)
        info.*field = json[name].AsBool().value_or(info.*field);
    for (const auto& [name, flag] : kFlags)
    {
        if (json[name].AsBool().value_or(false))
            info.flags |= ToNumber(flag);
    }
}

void ReadRequirements(const JsonValue& json, Info& info)
{
    if (const std::optional<uint64_t> version = json[L"os_version"].AsUint64())
    {
        info.os_version = *version;
        info.os_version_name = FindVersionName(kOsVersionNames, *version);
    }
    if (const std::optional<uint64_t> version = json[L"dx_version"].AsUint64())
    {
        info.dx_version = *version;
        info.dx_version_name = FindVersionName(kDirectXNames, static_cast<int32_t>(*version));
    }
}

} // namespace

bool CQELUninstallItem::ParseJson(const JsonValue& element)
{
    ReadNamed(element[L"Type"], type, kUninstallTypes);
    ReadText(element[L"Confirm Message"], confirm_message, kQuestion);
    has_confirm = !confirm_message.empty();
    return ReadText(element[L"Path"], path, kPath);
}

bool QELShortcutItem::ParseJson(const JsonValue& element)
{
    index = element[L"Index"].AsInt().value_or(index);
    return ReadText(element[L"Path"], path, kPath) && ReadText(element[L"Target"], target, kLongText) &&
           ReadText(element[L"Arg"], arg, kShortText);
}

bool QELExtraRegistryItem::ParseJson(const JsonValue& element)
{
    ReadNamed(element[L"Type"], type, kRegistryTypes);
    is_64bit = element[L"64bit"].AsBool().value_or(is_64bit);
    return ReadText(element[L"Root Key"], root_key, kRootKey) && ReadText(element[L"Key Name"], key_name, kShortText) &&
           ReadText(element[L"Value Name"], value_name, kPath) && ReadText(element[L"Value"], value, kRegistryData);
}

bool CQELGameInfo::ParseJson(std::string_view text)
{
    const std::optional<JsonValue> document = JsonValue::Parse(text);
    if (!document || !document->IsObject())
        return false;

    const JsonValue& json = *document;
    ReadPlainMembers(json, *this);
    ReadRequirements(json, *this);
    ReadPrerequisites(json[L"thirdparty_install_list"], thirdparty_install_text);
    ReadItems(json[L"shortcut_install_list"], shortcut_install_list);
    ReadItems(json[L"additional_uninstall_list"], additional_uninstall_list);
    ReadItems(json[L"extra_registry_list"], extra_registry_list);

    const JsonValue& maintenance = json[L"game_maintenance"];
    game_maintenance_text = maintenance.IsObject() ? maintenance.ToText() : JsonValue().ToText();
    return true;
}

bool CQELGameInfo::LoadFromAPI(const std::wstring& key, uint32_t* error)
{
    const auto fail = [&](LoadState state, uint32_t code) {
        SetDefaults();
        load_state = state;
        if (error)
            *error = code;
        return false;
    };

    const Result<HttpAnswer> answer = LauncherApiGetGameInfo(key);
    if (!answer)
        return fail(LoadState::NotLoaded, answer.Why().detail);
    if (answer->status == http_status::kNoContent)
        return fail(LoadState::NoContent, 0);

    // An error page may well be JSON too, even with a game code in it; only a success is a description.
    if (!http_status::CarriesFile(answer->status))
        return fail(LoadState::NotLoaded, answer->status);
    const std::wstring text = answer->Text();
    if (text.empty())
        return fail(LoadState::NotLoaded, 0);

    // A description without a game code of its own is no game's, and a cache of it would never load again.
    SetDefaults();
    if (!ParseJson(ToUtf8String(text)) || game_code == 0)
        return fail(LoadState::NotLoaded, kMalformedAnswer);

    load_state = LoadState::Loaded;
    return true;
}

std::wstring GameInfoKey(uint32_t game_code, uint32_t service_code)
{
    return service_code == 0 ? Format(L"%u", game_code) : Format(L"%u_%02u", game_code, service_code);
}

} // namespace qel
