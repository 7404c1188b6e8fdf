/*
 * Checks what a game and the launcher write to the registry and to shortcut files, and that they
 * can take records back. Tests set `info`, then call Install() or Game(), and read the result with
 * TextOf or the Reg functions. Changing `info` and calling Game() again plays a game whose
 * description has changed since the install. GameShortcuts adds a shortcut list and the desktop's
 * path to the same fixture.
 */
#include "games/game_fixture.h"

#include "foundation/files/folders.h"
#include "foundation/registry/registry.h"
#include "games/custom_scheme.h"
#include "games/game_shortcuts.h"
#include "games/launcher_environment.h"

namespace qel::test {
namespace {

using testing::HasSubstr;
using GameRecords = GameTest;

const std::wstring kExtraKey = L"HKLM\\Software\\Zorun\\Extra";

std::optional<std::wstring> TextOf(const std::wstring& key, const std::wstring& name)
{
    return RegQueryValueByPath(key, name).Text();
}

TEST_F(GameRecords, AnInstallIsRecordedAndCanBeForgotten)
{
    // The channel must be set before Install(); it comes back as ServiceCode and as -service:3.
    info.channel = 3;
    const CGame game = Install();

    EXPECT_EQ(TextOf(kGameKey, L"RootPath"), root);
    EXPECT_EQ(TextOf(kGameKey, L"Executable"), root + L"\\bin\\SampleGame.exe");
    EXPECT_EQ(TextOf(kGameKey, L"Executable64"), std::nullopt);
    EXPECT_EQ(RegQueryValueByPath(kGameKey, L"ServiceCode").Dword(), 3u);
    EXPECT_EQ(TextOf(kEntryKey, L"DisplayIcon"), root + L"\\bin\\SampleGame.exe");
    EXPECT_EQ(TextOf(kEntryKey, L"InstallLocation"), root);
    EXPECT_EQ(TextOf(kEntryKey, L"UninstallString"),
              L"\"" + root + L"\\QEL.exe\" -mode:uninstall -game:149073 -service:3 -locale:KR -use_local_dll");

    // The entry's name goes before the description's, which serves again once the entry is gone.
    RegSetValueByPath(kEntryKey, L"DisplayName", L"Renamed");
    EXPECT_EQ(game.GetDisplayName(), L"Renamed");

    game.UnregisterGameInfo();
    EXPECT_FALSE(RegKeyExistsByPath(kGameKey));
    EXPECT_FALSE(RegKeyExistsByPath(kEntryKey));
    EXPECT_EQ(game.GetDisplayName(), L"Sample Game");
}

TEST_F(GameRecords, NoEntryIsLeftThatCannotUninstall)
{
    const CGame game = Install();
    // Install() has just made an entry, and the failed call has to remove it rather than leave it
    // pointing to a missing launcher.
    DeleteFileW((root + L"\\QEL.exe").c_str());
    EXPECT_FALSE(game.RegisterUninstaller(Job()));
    EXPECT_FALSE(RegKeyExistsByPath(kEntryKey));

    // A second place is searched too, the folder QEL below the root; an empty file will do.
    Put(root + L"\\QEL\\QEL.exe", "");
    EXPECT_TRUE(game.RegisterUninstaller(Job()));
    EXPECT_THAT(*TextOf(kEntryKey, L"UninstallString"), HasSubstr(root + L"\\QEL\\QEL.exe\""));
}

TEST_F(GameRecords, ADescriptionWithoutKeysTouchesNoOtherGamesRecords)
{
    Install();
    info.registry_uninstall_key.clear();
    // These keys aren't the sample game's own. Taking one of them for its own would let
    // UnregisterGameInfo delete other games' keys beneath it.
    for (const wchar_t* key : {kDefaultRegistryRootKey, L"hklm\\SOFTWARE\\zorun", L"HKLM\\Software", L""})
    {
        info.registry_root_key = key;
        const CGame game = Game();
        EXPECT_FALSE(game.RegisterGameInfo(Job()));
        EXPECT_FALSE(game.RegisterUninstaller(Job()));
        game.UnregisterGameInfo();

        EXPECT_EQ(TextOf(L"HKLM\\Software\\Zorun", L"RootPath"), std::nullopt);
        EXPECT_TRUE(RegKeyExistsByPath(kGameKey));
        EXPECT_TRUE(RegKeyExistsByPath(kEntryKey));
    }
}

TEST_F(GameRecords, ExtraValuesGetTheirTypesPlaceholdersAndView)
{
    // The reference points into the vector, so it's good only until the next add, which may move
    // the items.
    const auto add = [&](const wchar_t* name, uint32_t type, const wchar_t* value) -> QELExtraRegistryItem& {
        QELExtraRegistryItem& item = info.extra_registry_list.emplace_back();
        item.root_key = L"HKLM";
        item.key_name = L"Software\\Zorun\\Extra";
        item.value_name = name;
        item.type = type;
        item.value = value;
        return item;
    };
    // %Executable% as the whole value is replaced, while %RootPath% with more behind it stays as
    // written.
    add(L"Program", REG_SZ, L"%Executable%");
    add(L"Literal", REG_SZ, L"%RootPath%\\data");
    // 4000000000 is above the signed 32-bit limit and 5000000000 above the unsigned one,
    // 4294967295, so too narrow a conversion would show.
    add(L"Dword", REG_DWORD, L"4000000000");
    add(L"Qword", REG_QWORD, L"5000000000");
    add(L"Root", REG_SZ, L"%RootPath%").is_64bit = true;
    Install();

    EXPECT_EQ(TextOf(kExtraKey, L"Program"), root + L"\\bin\\SampleGame.exe");
    EXPECT_EQ(TextOf(kExtraKey, L"Literal"), L"%RootPath%\\data");
    EXPECT_EQ(RegQueryValueByPath(kExtraKey, L"Dword").Dword(), 4'000'000'000u);
    EXPECT_EQ(RegQueryValueByPath(kExtraKey, L"Qword").Qword(), 5'000'000'000u);
    EXPECT_EQ(RegQueryValueByPath(kExtraKey, L"Root", RegistryView::Bits64).Text(), root);

    // One item without a key name makes the whole registration report failure.
    add(L"Nowhere", REG_SZ, L"x").key_name.clear();
    EXPECT_FALSE(Game().RegisterGameInfo(Job()));
}

TEST_F(GameRecords, FollowAnExecutableThatWasRenamed)
{
    Install();
    // The description may name the new file before a patch has brought it; the records move only
    // once it exists.
    info.executable_file_name = L"New.exe";
    EXPECT_TRUE(Game().UpdateExecutableRecords());
    EXPECT_EQ(TextOf(kGameKey, L"Executable"), root + L"\\bin\\SampleGame.exe") << "it hasn't been patched in yet";

    Put(root + L"\\New.exe", "");
    EXPECT_TRUE(Game().UpdateExecutableRecords());
    EXPECT_EQ(TextOf(kGameKey, L"Executable"), root + L"\\New.exe");
    EXPECT_EQ(TextOf(kEntryKey, L"DisplayIcon"), root + L"\\New.exe");
}

TEST_F(GameRecords, AVersionIsDueUntilItIsRecorded)
{
    EXPECT_FALSE(Game().IsReinstallNeeded() || Game().IsEmergencyPatchNeeded());

    // The registry has neither version yet, so 2 is due. The Write calls run only when the checks
    // before them hold.
    info.reinstall_version = info.emergency_patch_version = 2;
    EXPECT_TRUE(Game().IsReinstallNeeded() && Game().WriteReinstallVersion());
    EXPECT_TRUE(Game().IsEmergencyPatchNeeded() && Game().WriteEmergencyPatchVersion());
    EXPECT_FALSE(Game().IsReinstallNeeded() || Game().IsEmergencyPatchNeeded());

    info.emergency_patch_version = 3;
    // With "pass" as its address the patch is skipped: nothing is due, yet the check itself
    // records version 3. The reinstall version stays 2.
    info.emergency_patch_url = L"pass";
    EXPECT_FALSE(Game().IsEmergencyPatchNeeded());
    EXPECT_EQ(RegQueryValueByPath(kGameKey, L"{B91A5233-AC0B-4197-9359-834B3583C8F4}").Dword(), 3u);
    EXPECT_EQ(RegQueryValueByPath(kGameKey, L"{0978EA09-AF46-460a-96BA-7DD4C7F753D7}").Dword(), 2u);
}

TEST_F(GameRecords, OneGameMayHaveItsEmergencyVersionUnderItsLegacyKey)
{
    info.emergency_patch_version = 2;
    // The legacy path names a value, and the version 2 lies beside it in the same key. Game 149073
    // ignores it, so its patch is due; game 589825 finds it there and needs none.
    info.registry_legacy_executable_key = kExtraKey + L"\\Executable";
    RegSetValueByPath(kExtraKey, L"{B91A5233-AC0B-4197-9359-834B3583C8F4}", 2u);
    EXPECT_TRUE(Game().IsEmergencyPatchNeeded());

    info.game_code = 589825;
    EXPECT_FALSE(Game().IsEmergencyPatchNeeded());
}

TEST_F(GameRecords, TheLauncherListsItself)
{
    ASSERT_TRUE(RegisterLauncherUninstallEntry());
    EXPECT_EQ(TextOf(GetUninstallKeyPath() + L"\\{415ADF7E-6DB8-4481-86C0-1CEC0163CC7B}", L"UninstallString"),
              L"\"C:\\ProgramData\\Zorun\\QEL\\QEL.exe\" -mode:uninstall -dll:QELDll.dll -game:0 -locale:KR "
              L"-load_from_local");
}

TEST_F(GameRecords, TheSchemeIsRegisteredAndRemovedWhole)
{
    const std::wstring class_key = L"HKLM\\Software\\Classes\\qel";
    const std::wstring browser_key = L"HKLM\\Software\\Microsoft\\Internet Explorer\\ProtocolExecute\\qel";
    const CCustomScheme scheme;
    EXPECT_FALSE(scheme.IsRegistered());

    ASSERT_TRUE(scheme.Register(L"QEL64.exe"));
    EXPECT_TRUE(scheme.IsRegistered());
    // The path ends in a backslash, so it means the key's default value, where Windows looks for a
    // scheme's command.
    EXPECT_EQ(RegQueryValueByFullPath(class_key + L"\\Shell\\Open\\Command\\", RegistryView::Own).Text(),
              L"\"C:\\ProgramData\\Zorun\\QEL\\QEL64.exe\" \"%1\"");
    // 32-bit and 64-bit programs can see different copies of this key, so both are written and
    // both must go.
    for (const RegistryView view : {RegistryView::Bits32, RegistryView::Bits64})
        EXPECT_EQ(RegQueryValueByPath(browser_key, L"WarnOnOpen", view).Dword(), 0u);

    // Windows merges the user's classes with the machine's, so a copy under HKCU could keep the
    // scheme alive after the machine's key is gone.
    RegSetValueByFullPath(L"HKCU\\Software\\Classes\\qel\\DefaultIcon\\", L"icon", RegistryView::Own);
    EXPECT_TRUE(scheme.Unregister());
    EXPECT_FALSE(scheme.IsRegistered());
    for (const RegistryView view : {RegistryView::Bits32, RegistryView::Bits64})
        EXPECT_FALSE(RegKeyExistsByPath(browser_key, view));

    MoveToJapan();
    EXPECT_EQ(CCustomScheme().Name(), L"qelj");
}

class GameShortcuts : public GameTest
{
protected:
    void Add(const std::wstring& path, const std::wstring& target = {})
    {
        QELShortcutItem& item = info.shortcut_install_list.emplace_back();
        item.path = path;
        item.target = target;
    }

    // Set after the GameTest constructor has run, so the sandbox is already in place when the
    // token is expanded.
    const std::wstring desktop = *ExpandPathTokens(L"$DeskTop$");
};

TEST_F(GameShortcuts, AreCreatedAndRecordedByPosition)
{
    info.shortcut_default_target = L"%Executable%";
    Add(L"$DeskTop$\\Play");
    // A relative path is passed over without failing the rest, and its number stays unused: the
    // third shortcut is still IconDestPath2.
    Add(L"Relative");
    Add(temp / L"Menu\\Launcher", L"%GameRootPath%\\QEL.exe");
    EXPECT_FALSE(Game().CreateShortcuts()) << "the game isn't there yet";

    EXPECT_TRUE(Install().CreateShortcuts());
    EXPECT_THAT(Contents(desktop + L"\\Play.lnk"), HasSubstr("Sample Game\\bin\\SampleGame.exe"));
    EXPECT_THAT(Contents(temp / L"Menu\\Launcher.lnk"), HasSubstr("Sample Game\\QEL.exe"));
    EXPECT_EQ(TextOf(kGameKey, L"IconDestPath0"), desktop + L"\\Play");
    EXPECT_EQ(TextOf(kGameKey, L"IconDestPath1"), std::nullopt);
    EXPECT_EQ(TextOf(kGameKey, L"IconDestPath2"), temp / L"Menu\\Launcher");
}

TEST_F(GameShortcuts, InternetShortcutsFollowTheDefaultAddressOnly)
{
    info.shortcut_default_target = L"https://old.example/play";
    Add(L"$DeskTop$\\Play");
    ASSERT_TRUE(Install().CreateShortcuts());

    const std::string before = Contents(desktop + L"\\Play.url");
    // None of these may rewrite the file: no target, a program, and the old address with only a
    // slash added.
    for (const wchar_t* target : {L"", L"%Executable%", L"https://old.example/play/"})
    {
        info.shortcut_default_target = target;
        EXPECT_TRUE(CShortcutModifier(Game()).ModifyShortcuts());
        EXPECT_EQ(Contents(desktop + L"\\Play.url"), before);
    }

    info.shortcut_default_target = L"https://new.example/play";
    EXPECT_TRUE(CShortcutModifier(Game()).ModifyShortcuts());
    EXPECT_THAT(Contents(desktop + L"\\Play.url"), HasSubstr("URL=https://new.example/play"));
}

TEST_F(GameShortcuts, AddressesGetTheirsBeforeTheGameIsInstalled)
{
    Put(*GetLauncherDataFolder() + L"\\QEL.exe", "");
    Add(L"$ProgramMenu$\\Play");
    Add(L"$DeskTop$\\Play");
    // A shortcut to the program needs the installed game, while one to an address doesn't.
    info.shortcut_default_target = L"%Executable%";
    EXPECT_FALSE(Game().CreateDesktopShortcut());

    info.shortcut_default_target = L"qel://launch";
    EXPECT_TRUE(Game().CreateDesktopShortcut());
    EXPECT_THAT(Contents(desktop + L"\\Play.url"), HasSubstr("URL=qel://launch"));

    CreateHomepageShortcut();
    EXPECT_THAT(Contents(*ExpandPathTokens(L"$ProgramMenu$\\Zorun\\조룬.url")), HasSubstr("URL=http://127.0.0.1"));
}

} // namespace
} // namespace qel::test
