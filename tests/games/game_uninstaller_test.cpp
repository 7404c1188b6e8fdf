/*
 * Runs the uninstaller against a game set up by the fixture and checks what is gone, what stays
 * and which error comes back. The tests fill info, with extra steps from AddStep, and
 * UninstallGame then builds a CGame from it and runs CGameUninstaller with a scripted player.
 * Files and keys with similar names, or ones that a careless path would reach, serve as witnesses
 * that must survive. The last test runs the same work behind the dialog, on another thread, and
 * steers it through events and window messages.
 */
#include "games/game_uninstaller.h"

#include "foundation/files/folders.h"
#include "foundation/registry/registry.h"
#include "games/game_fixture.h"
#include "games/uninstall_dialog.h"
#include "games/uninstall_dialog_ids.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "support/environment.h"
#include "support/fake_prompts.h"
#include "support/wait.h"

#include <commctrl.h>

namespace qel::test {
namespace {

using enum UninstallItemType;
using testing::ElementsAre;

// Belongs to another game. Steps may take a named value or subkey out of it, but the key itself
// has to survive.
const std::wstring kOtherKey = L"HKLM\\Software\\Zorun\\Game2";

class Uninstall : public GameTest
{
protected:
    // A step asks the player exactly when a question is given; an empty one makes it run unasked.
    void AddStep(UninstallItemType type, const std::wstring& path, const std::wstring& question = {})
    {
        CQELUninstallItem& step = info.additional_uninstall_list.emplace_back();
        step.type = type;
        step.path = path;
        step.has_confirm = !question.empty();
        step.confirm_message = question;
    }

    /// With a player who says no to every question.
    Result<> UninstallGame() const
    {
        ScriptedMessages player;
        return UninstallGame(player);
    }

    Result<> UninstallGame(MessagePromptInterface& player) const
    {
        // Built at each call, so it sees the info of that moment, and named so that it outlives
        // the uninstaller that is given it.
        const CGame game = Game();
        return CGameUninstaller(game, player).Uninstall();
    }

    // The result is dereferenced unchecked, so path may hold only tokens that can be expanded.
    static std::wstring Expand(std::wstring_view path) { return *ExpandPathTokens(path); }
};

TEST_F(Uninstall, RemovesWhatIsTheGamesAndNothingElse)
{
    Install();
    const std::wstring gone[] = {root + L"\\data\\locked.pak",
                                 Expand(L"$DeskTop$\\Sample Game.lnk"),
                                 Expand(L"$ProgramMenu$\\Zorun\\Sample Game.url"),
                                 Expand(L"$MyDocument$\\Sample\\save"),
                                 L"C:\\Download\\149073\\patch\\part",
                                 temp / L"crash.dmp",
                                 temp / L"Mods\\a",
                                 temp / L"tool.exe"};
    // Each name merely begins like one of the game's: root with a 2 behind it, a shortcut for
    // Sample Game 2, and 1490730 against 149073. A comparison by prefix would delete them.
    const std::wstring kept[] = {root + L"2\\Game2.exe", Expand(L"$DeskTop$\\Sample Game 2.lnk"),
                                 L"C:\\Download\\1490730\\part"};
    for (const std::wstring& path : gone)
        Put(path, "x");
    for (const std::wstring& path : kept)
        Put(path, "x");
    // Windows refuses to delete a read-only file, so the attribute has to be dealt with for the
    // root to go.
    SetFileAttributesW(gone[0].c_str(), FILE_ATTRIBUTE_READONLY);
    // The library creates C:\Unregistered when it is unregistered, which is how the test can tell
    // that its code ran.
    Put(root + L"\\server.dll", Contents(BuildFile(L"tests\\com_server.dll")));
    RegSetValueByPath(kGameKey, L"Mods", temp / L"Mods");
    RegSetValueByPath(kGameKey, L"Tool", temp / L"tool.exe");
    RegSetValueByPath(kOtherKey, L"Friend", L"Sample Game");
    // The subkey matters because RegDeleteKey refuses a key that has subkeys; Sample has to go
    // with all below it.
    RegSetValueByPath(kOtherKey + L"\\Sample\\Deep", L"Value", 1u);

    // Works only while the library still exists, so it has to run before the root folder is
    // deleted.
    AddStep(UnregisterServer, L"%RootPath%\\server.dll");
    AddStep(Folder, L"$MyDocument$\\Sample");
    AddStep(File, temp / L"crash.dmp");
    // The registered steps name a registry value that holds the path. That value lies under the
    // game's key, so it must be read before the key is removed.
    AddStep(RegisteredFolder, L"%RegRoot%\\Mods");
    AddStep(RegisteredFile, L"%RegRoot%\\Tool");
    AddStep(UninstallItemType::RegistryValue, kOtherKey + L"\\Friend");
    AddStep(RegistryKey, kOtherKey + L"\\Sample");
    ASSERT_TRUE(static_cast<bool>(UninstallGame()));

    for (const std::wstring& path : gone)
        EXPECT_FALSE(Exists(path)) << testing::PrintToString(path);
    for (const std::wstring& path : kept)
        EXPECT_TRUE(Exists(path)) << testing::PrintToString(path);
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(L"C:\\Unregistered"));
    EXPECT_FALSE(RegKeyExistsByPath(kGameKey) || RegKeyExistsByPath(kEntryKey));
    // Taking out its value and its subkey must not take the key along.
    EXPECT_TRUE(RegKeyExistsByPath(kOtherKey));
    EXPECT_FALSE(RegKeyExistsByPath(kOtherKey + L"\\Sample") || RegQueryValueByPath(kOtherKey, L"Friend").Exists());
}

TEST_F(Uninstall, SkipsStepsThatWouldReachWhatIsNotTheGames)
{
    Install();
    // Each file lies where a faulty step would strike. "$DeskTop$\.lnk" is the shortcut's name
    // when the game's name is empty.
    const std::wstring canaries[] = {Expand(L"$MyDocument$\\letter.txt"), Expand(L"$DeskTop$\\.lnk"),
                                     temp / L"relative\\file", temp / L"server.dll"};
    for (const std::wstring& path : canaries)
        Put(path, Contents(BuildFile(L"tests\\com_server.dll")));
    // Makes the relative paths below resolve to the canaries; elsewhere they would find nothing
    // and the test would prove nothing.
    SetCurrentDirectoryW(temp.Path().c_str());

    // A description that has lost its names; the game is still found by its legacy value.
    RegSetValueByPath(kOtherKey, L"Relative", L"relative");
    info.registry_legacy_executable_key = kGameKey + L"\\Executable";
    info.registry_root_key = kDefaultRegistryRootKey;
    info.registry_uninstall_key.clear();
    info.game_name.clear();

    // The player's whole documents folder is out of bounds, also when it is spelled as a subfolder
    // followed by "..".
    AddStep(Folder, L"$MyDocument$");
    AddStep(Folder, L"$MyDocument$\\Sample\\..");
    AddStep(Folder, L"relative");
    AddStep(File, L"relative\\file");
    // The value holds the text "relative", so a path read from the registry has to pass the same
    // test as one written in the step.
    AddStep(RegisteredFolder, kOtherKey + L"\\Relative");
    AddStep(UnregisterServer, L"server.dll");
    AddStep(RegistryKey, L"%RegRoot%\\Game2");
    AddStep(RegistryKey, L"HKLM\\Software\\Zorun");
    // A skipped step is no failure: the uninstall goes on and still removes the game's root.
    ASSERT_TRUE(static_cast<bool>(UninstallGame()));

    EXPECT_FALSE(Exists(root));
    for (const std::wstring& path : canaries)
        EXPECT_TRUE(Exists(path)) << testing::PrintToString(path);
    EXPECT_FALSE(Exists(L"C:\\Unregistered"));
    // The entry stays because the description no longer names an uninstall key.
    EXPECT_TRUE(RegKeyExistsByPath(kOtherKey) && RegKeyExistsByPath(kEntryKey));
}

TEST_F(Uninstall, FindsAGameThatWasInstalledForTheUser)
{
    info.registry_root_key = L"HKCU\\Software\\Zorun\\SampleGame";
    Install();
    // The description no longer points to the user's hive, so the uninstaller has to look there by
    // itself.
    info.registry_root_key = kGameKey;

    EXPECT_TRUE(static_cast<bool>(UninstallGame()));
    EXPECT_FALSE(RegKeyExistsByPath(L"HKCU\\Software\\Zorun\\SampleGame"));
}

TEST_F(Uninstall, RefusesAGameThatFillsADriveOrIsGone)
{
    Install();
    // Deleting this root would empty the drive, so the uninstall stops before it touches the
    // entry.
    RegSetValueByPath(kGameKey, L"RootPath", L"C:\\");
    const Result<> too_short = UninstallGame();
    ASSERT_FALSE(too_short);
    EXPECT_EQ(too_short.Why().code, ErrorCode::Uninstall);
    EXPECT_EQ(too_short.Why().result, ErrorResult::RootPathTooShort);
    EXPECT_TRUE(RegKeyExistsByPath(kEntryKey));

    // RootPath is still C:\, yet the error is now the missing executable, so that check comes
    // first. The entry goes, but the files stay.
    DeleteFileW((root + L"\\bin\\SampleGame.exe").c_str());
    const Result<> gone = UninstallGame();
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.Why().result, ErrorResult::ExecutableNotFound);
    EXPECT_FALSE(RegKeyExistsByPath(kEntryKey)) << "an entry that can never work is of no use";
    EXPECT_TRUE(Exists(root + L"\\QEL.exe"));
}

TEST_F(Uninstall, EndsARunningGameAndDeletesSavesOnlyWithLeave)
{
    PutTree(temp.Path(), {{L"saves\\1", ""}, {L"shots\\1", ""}});
    AddStep(Folder, temp / L"saves", L"Saves too?");
    AddStep(Folder, temp / L"shots", L"Screenshots too?");
    ASSERT_TRUE(Install("{}").Launch(std::nullopt).IsDone());
    AwaitJournal(1);

    ScriptedMessages stays({Answer::Cancel});
    const Result<> running = UninstallGame(stays);
    ASSERT_FALSE(running);
    EXPECT_EQ(running.Why().result, ErrorResult::GameStillRunning);
    EXPECT_TRUE(Game().IsGameRunning());

    // Answers are used in the order of the questions: end the game, keep the saves, delete the
    // screenshots.
    ScriptedMessages ends({Answer::Confirm, Answer::Cancel, Answer::Confirm});
    EXPECT_TRUE(static_cast<bool>(UninstallGame(ends)));
    EXPECT_THAT(ends.Texts(), ElementsAre(testing::HasSubstr(L"실행중"), L"Saves too?", L"Screenshots too?"));
    for (const ShownBox& box : ends.Shown())
    {
        EXPECT_EQ(box.caption, L"Uninstall");
        EXPECT_EQ(box.system, SystemBox::Question);
    }
    // A no skips just its own step; the uninstall succeeds and the later folder is still deleted.
    EXPECT_EQ(ReadTree(temp.Path()), (Tree{{L"saves\\1", ""}}));
}

TEST_F(Uninstall, TheDialogStaysUntilTheWorkHasEndedAndOkIsPressed)
{
    // The question holds the worker after the first of five folders.
    Put(temp / L"cache\\file", "");
    Put(temp / L"saves\\slot\\file", "");
    AddStep(Folder, temp / L"cache");
    AddStep(Folder, temp / L"saves", L"Saves too?");
    const CGame game = Install();
    // With manual reset an event stays set, so it does not matter whether the wait or the Set
    // comes first.
    const Event asked(Event::Kind::ManualReset);
    const Event answered(Event::Kind::ManualReset);
    ScriptedMessages player({Answer::Confirm});
    // Called on the worker's side while the question is up. It reports that and then blocks, which
    // freezes the progress for the checks below.
    player.on_show = [&](const ShownBox&) {
        asked.Set();
        answered.Wait(kPatience);
    };
    CGameUninstaller uninstaller(game, player);

    // DoModal returns only when the dialog closes, so it needs a thread of its own. Being declared
    // last, the thread object is destroyed before the events and the uninstaller that its work
    // uses.
    Thread launcher;
    ASSERT_TRUE(launcher.Start([&] { EXPECT_TRUE(CQELUninstallDlg(L"Sample Game", uninstaller).DoModal(nullptr)); }));

    ASSERT_TRUE(asked.Wait(kPatience));
    HWND dialog = nullptr;
    // The window may not exist yet; FindWindowW then gives null, which is not visible, and the
    // search is repeated.
    ASSERT_TRUE(WaitUntil([&] {
        return IsWindowVisible(
            dialog = FindWindowW(nullptr, (LoadString(Text::UninstallTitle) + L" - Sample Game").c_str()));
    }));
    const auto position = [&] { return SendDlgItemMessageW(dialog, QEL_UNINSTALL_PROGRESS, PBM_GETPOS, 0, 0); };
    const auto status = [&] {
        wchar_t text[MAX_PATH] = {};
        GetDlgItemTextW(dialog, QEL_UNINSTALL_STATUS, text, MAX_PATH);
        return std::wstring(text);
    };

    // SendMessageW returns after the dialog has handled the message, so a wrong close would show
    // in the checks that follow.
    for (const int button : {IDOK, IDCANCEL})
        SendMessageW(dialog, WM_COMMAND, button, 0);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    // Polled, since the dialog may show the progress a little after the question appears. The bar
    // stands at 180 of the final 500.
    EXPECT_TRUE(WaitUntil([&] { return position() == 180; }));
    EXPECT_THAT(status(), testing::HasSubstr(temp / L"cache\\file"));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));

    answered.Set();
    // The enabled button marks the end of the work, so the final position and text are read only
    // after it.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDOK)); }));
    EXPECT_EQ(position(), 500);
    EXPECT_EQ(status(), LoadString(Text::UninstallDone));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

} // namespace
} // namespace qel::test
