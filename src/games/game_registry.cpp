// CGame: its key in the registry, and its entry in the Windows list of programs.

#include "games/game.h"

#include "foundation/base/last_error.h"
#include "foundation/files/file_system.h"
#include "foundation/registry/registry.h"
#include "foundation/registry/registry_journal.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "games/special_games.h"
#include "games/text_limits.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

#include <algorithm>

namespace qel {
namespace {

using namespace game_value;

/// An entry in the Windows list of programs.
struct UninstallEntry
{
    RegistryValue display_name;
    RegistryValue display_icon;
    RegistryValue install_location;
    RegistryValue uninstall_string;
};

/// All or nothing. A failure takes back only what it wrote: the key may be another program's, which was there before.
bool WriteEntry(const std::wstring& key, const UninstallEntry& entry, RegistryJournal* journal = nullptr)
{
    RegistryJournal writes;
    const bool written = writes.SetValue(key, L"DisplayName", entry.display_name) &&
                         writes.SetValue(key, L"DisplayIcon", entry.display_icon) &&
                         writes.SetValue(key, L"InstallLocation", entry.install_location) &&
                         writes.SetValue(key, L"UninstallString", entry.uninstall_string);
    if (!written)
        writes.Rollback();
    else if (journal)
        journal->Adopt(std::move(writes));
    return written;
}

/// Empty without a name: that would be the list itself.
std::optional<std::wstring> EntryKey(std::wstring_view name)
{
    name = Trim(name, L"\\");
    if (name.empty())
        return std::nullopt;
    return JoinWithBackslash(GetUninstallKeyPath(), name);
}

/// Whether an entry is the one that a launcher wrote for the game, and not another program's of the same name.
bool IsEntryOf(const std::wstring& key, uint32_t game_code)
{
    const std::optional<std::wstring> command = RegQueryValueByPath(key, L"UninstallString").Text();
    return command && command->find(Format(L" -mode:uninstall -game:%u ", game_code)) != std::wstring::npos;
}

std::optional<std::wstring> FindUninstaller(const std::wstring& install_folder)
{
    for (const std::wstring& path :
         {JoinPath(install_folder, kHostFileName), JoinPath(install_folder, L"QEL", kHostFileName)})
    {
        if (FileExists(path))
            return path;
    }
    return std::nullopt;
}

/// A number for a number type: the text's own bytes would make "1" the number 49.
RegistryValue MakeExtraValue(uint32_t type, const std::wstring& text)
{
    if (const std::optional<uint32_t> number = ParseNumber<uint32_t>(text); number && type == REG_DWORD)
        return *number;
    if (const std::optional<uint64_t> number = ParseNumber<uint64_t>(text); number && type == REG_QWORD)
        return RegistryValue::FromQword(*number);

    const ByteView terminated = AsBytes(std::wstring_view(text.c_str(), text.size() + 1));
    return {type, Bytes(terminated.begin(), terminated.end())};
}

bool WriteExtraRegistryItems(const CQELGameInfo& info, const std::wstring& install_folder, RegistryJournal& journal)
{
    return std::ranges::all_of(info.extra_registry_list, [&](const QELExtraRegistryItem& item) {
        std::wstring text = item.value;
        if (text == L"%RootPath%")
            text = install_folder;
        else if (text == L"%Executable%")
            text = JoinWithBackslash(install_folder, info.executable_file_name);

        // Without a key name the value would go into the root key itself.
        return !item.key_name.empty() && journal.SetValue(JoinWithBackslash(item.root_key, item.key_name),
                                                          item.value_name, MakeExtraValue(item.type, text),
                                                          item.is_64bit ? RegistryView::Bits64 : RegistryView::Bits32);
    });
}

} // namespace

bool IsGameOwnedKey(std::wstring_view key)
{
    const std::vector<std::wstring_view> elements = SplitNonEmpty(key, L"\\");
    const std::vector<std::wstring_view> shared = SplitNonEmpty(kDefaultRegistryRootKey, L"\\");

    // The first element is the root, and the key of all games is that under every root.
    for (size_t i = 1; i < elements.size(); ++i)
    {
        if (i >= shared.size() || !EqualsNoCase(elements[i], shared[i]))
            return true;
    }
    return false;
}

/// Under the launcher's registry root, whatever hive the game's text names.
std::optional<std::wstring> CGame::GameKey() const
{
    const std::wstring root = Registry::GetInstance().GetRoot();
    if (root.empty() || !IsGameOwnedKey(info_.registry_root_key))
        return std::nullopt;
    return Registry::MakeFullPath(root, WithoutTrailingBackslash(info_.registry_root_key));
}

std::optional<std::wstring> CGame::UninstallEntryKey() const
{
    return EntryKey(info_.registry_uninstall_key);
}

RegistryValue CGame::ReadGameValue(std::wstring_view name) const
{
    return Registry::GetInstance().ReadValue(JoinWithBackslash(info_.registry_root_key, name));
}

bool CGame::WriteGameValue(std::wstring_view name, const RegistryValue& value, RegistryJournal* journal) const
{
    const std::optional<std::wstring> key = GameKey();
    if (!key)
        return false;
    return journal ? journal->SetValue(*key, std::wstring(name), value)
                   : RegSetValueByPath(*key, std::wstring(name), value);
}

bool CGame::RegisterGameInfo(const PatchParams& job, RegistryJournal* journal) const
{
    RegistryJournal unnoted;
    RegistryJournal& writes = journal ? *journal : unnoted;
    std::wstring root = job.install_folder;
    if (HasQuirk(GameCode(), GameQuirk::RegistersExecutableFolder))
    {
        const std::optional<std::wstring> executable = GetExecutablePath();
        if (!executable)
            return false;
        root = GetParentFolder(*executable);
    }

    const std::wstring& x64_name = info_.executable_file_name_x64;
    return WriteGameValue(kRootPath, root, &writes) &&
           WriteGameValue(kExecutable, JoinWithBackslash(root, info_.executable_file_name), &writes) &&
           (x64_name.empty() ||
            WriteGameValue(kExecutable64, JoinWithBackslash(job.install_folder, x64_name), &writes)) &&
           (info_.channel == 0 || WriteGameValue(kServiceCode, info_.channel, &writes)) &&
           WriteExtraRegistryItems(info_, job.install_folder, writes);
}

bool CGame::RegisterUninstaller(const PatchParams& job, RegistryJournal* journal) const
{
    CQELLogReporter::GetInstance().SetProgress(Stage::RegisteringUninstaller);

    const std::optional<std::wstring> key = UninstallEntryKey();
    if (!key)
        return false;

    const std::optional<std::wstring> uninstaller = FindUninstaller(job.install_folder);
    if (!uninstaller)
    {
        // Our entry would name an uninstaller that is gone, and could never remove the game.
        if (IsEntryOf(*key, GameCode()))
            RegDeleteTreeByPath(*key);
        return FailWith(ERROR_FILE_NOT_FOUND);
    }

    const std::wstring command = Format(L"\"%s\" -mode:uninstall -game:%u -service:%u -locale:%s -use_local_dll",
                                        *uninstaller, GameCode(), info_.channel, job.language);
    const auto text = RegistryValue::FromUnterminatedText;
    return WriteEntry(*key,
                      {.display_name = text(info_.game_name),
                       .display_icon = text(JoinWithBackslash(job.install_folder, ExecutableFileName())),
                       .install_location = text(job.install_folder),
                       .uninstall_string = text(command)},
                      journal);
}

void CGame::UnregisterGameInfo() const
{
    for (const std::optional<std::wstring>& key : {GameKey(), UninstallEntryKey()})
    {
        if (key)
            RegDeleteTreeByPath(*key);
    }
}

bool CGame::UpdateExecutableRecords() const
{
    const std::optional<std::wstring> root = ExecutableFileName().empty() ? std::nullopt : GetRootPath();
    if (!root)
        return true;

    const std::wstring installed = JoinWithBackslash(*root, ExecutableFileName());
    if (!FileExists(installed))
        return true;

    const bool is_recorded = EqualsNoCase(GetExecutablePath().value_or(std::wstring()), installed);
    if (!is_recorded && IsGameOwnedKey(info_.registry_root_key) && !WriteGameValue(ExecutableValueName(), installed))
        return false;

    const std::optional<std::wstring> entry = UninstallEntryKey();
    const std::wstring icon =
        entry ? RegQueryValueByPath(*entry, L"DisplayIcon").Text().value_or(std::wstring()) : std::wstring();
    return icon.empty() || EqualsNoCase(icon, installed) ||
           RegSetValueByPath(*entry, L"DisplayIcon", RegistryValue::FromUnterminatedText(installed));
}

std::wstring CGame::GetDisplayName() const
{
    const std::optional<std::wstring> entry = UninstallEntryKey();
    const std::optional<std::wstring> name = entry ? RegQueryValueByPath(*entry, L"DisplayName").Text() : std::nullopt;
    return name && name->size() <= text_limit::kTitle.max_length ? *name : info_.game_name;
}

bool CGame::IsEmergencyPatchNeeded() const
{
    std::optional<uint32_t> recorded = ReadGameValue(kEmergencyPatchVersion).Dword();
    if (!recorded && HasQuirk(GameCode(), GameQuirk::LegacyEmergencyVersion))
    {
        const std::wstring legacy =
            ReplaceAll(info_.registry_legacy_executable_key, kExecutable, kEmergencyPatchVersion);
        recorded = RegQueryValueByFullPath(legacy).Dword();
    }

    if (recorded.value_or(0) >= info_.emergency_patch_version)
        return false;
    if (info_.emergency_patch_url != L"pass")
        return true;

    WriteEmergencyPatchVersion();
    return false;
}

bool CGame::WriteEmergencyPatchVersion() const
{
    return info_.emergency_patch_version == 0 || WriteGameValue(kEmergencyPatchVersion, info_.emergency_patch_version);
}

bool CGame::IsReinstallNeeded() const
{
    return ReadGameValue(kReinstallVersion).Dword().value_or(0) < info_.reinstall_version;
}

bool CGame::WriteReinstallVersion() const
{
    return info_.reinstall_version == 0 || WriteGameValue(kReinstallVersion, info_.reinstall_version);
}

bool RegisterLauncherUninstallEntry()
{
    if (LoadString(Text::SharedInstallSwitch).empty())
        return false;

    const std::optional<std::wstring> key = EntryKey(CLocaleManager::GetInstance().GetUninstallKey());
    const std::optional<std::wstring> folder = GetLauncherDataFolder();
    if (!key || !folder)
        return false;

    const std::wstring host = JoinPath(*folder, kHostFileName);
    const std::wstring command = Format(L"\"%s\" -mode:uninstall -dll:%s -game:0 -locale:%s -load_from_local", host,
                                        LoadString(Text::LibraryName), LoadString(Text::LocaleCode));
    return WriteEntry(*key, {.display_name = LoadString(Text::LauncherName),
                             .display_icon = host,
                             .install_location = *folder,
                             .uninstall_string = command});
}

} // namespace qel
