/*
 * Checks how a game's description, the registry and the files on disk together decide where a game
 * lies, which executable starts it, whether the machine suffices and which panel image is shown.
 * The fixture's tests change the shared info first and then call Game() for a CGame that goes by
 * it. Path tests also put files on disk, because a recorded path counts only if something is
 * there. The search for a root inside an executable's path is tested apart, on plain strings.
 */
#include "games/game_fixture.h"

#include "foundation/files/folders.h"
#include "foundation/registry/registry.h"
#include "foundation/text/numbers.h"
#include "games/special_games.h"
#include "support/fake_machine.h"

namespace qel::test {
namespace {

using GamePaths = GameTest;

// The order is the Executable value, then registry_executable_key, then the legacy key. One CGame
// serves the whole test, so each call has to read the registry anew instead of keeping its first
// answer.
TEST_F(GamePaths, TakesTheFirstRecordedExecutableThatExists)
{
    info.registry_executable_key = L"%RegRoot%\\Client";
    info.registry_legacy_executable_key = L"HKLM\\Software\\Zorun\\Old\\Executable";
    PutTree(temp.Path(), {{L"own.exe", ""}, {L"client.exe", ""}, {L"old\\bin\\SampleGame.exe", ""}});
    const CGame game = Game();
    EXPECT_FALSE(game.IsGameInstalled());

    // moved.exe was never created, so the search goes on. The legacy value names a folder, which
    // is completed with bin\SampleGame.exe.
    RegSetValueByPath(kGameKey, L"Executable", temp / L"moved.exe");
    RegSetValueByFullPath(info.registry_legacy_executable_key, temp / L"old");
    EXPECT_EQ(game.GetExecutablePath(), temp / L"old\\bin\\SampleGame.exe");

    // Client now beats the legacy value, while Executable still points to the missing file.
    RegSetValueByPath(kGameKey, L"Client", temp / L"client.exe");
    EXPECT_EQ(game.GetExecutablePath(), temp / L"client.exe");

    RegSetValueByPath(kGameKey, L"Executable", temp / L"own.exe");
    EXPECT_EQ(game.GetExecutablePath(), temp / L"own.exe");
    EXPECT_TRUE(game.IsGameInstalled());
}

TEST_F(GamePaths, DerivesTheRootFromTheExecutableWhenNoneIsRecorded)
{
    // The deepest folder with the install name wins, here the second Sample Game. Failing that,
    // the known tail bin\SampleGame.exe is cut off, which finds a renamed folder. With neither
    // there is no root. Code 74245 takes the executable's own folder, even with a Sample Game
    // above it.
    const struct
    {
        uint32_t game_code;
        const wchar_t* executable;
        std::optional<std::wstring> root;
    } cases[] = {
        {kGameCode, L"Sample Game\\Sample Game\\x\\a.exe", temp / L"Sample Game\\Sample Game"},
        {kGameCode, L"Renamed\\bin\\SampleGame.exe", temp / L"Renamed"},
        {kGameCode, L"Renamed\\bin\\other.exe", std::nullopt},
        {74245, L"Sample Game\\bin\\SampleGame.exe", temp / L"Sample Game\\bin"},
    };
    for (const auto& [game_code, executable, expected] : cases)
    {
        info.game_code = game_code;
        Put(temp / executable, "");
        RegSetValueByPath(kGameKey, L"Executable", temp / executable);
        EXPECT_EQ(Game().GetRootPath(), expected);
    }

    // A recorded root that is missing gives way to InstallLocation, whose folder the loop has
    // created. The last row's code and executable are still in force and would derive Sample
    // Game\bin, so a recorded place goes before a derived one.
    RegSetValueByPath(kGameKey, L"RootPath", temp / L"missing");
    RegSetValueByPath(kEntryKey, L"InstallLocation", temp / L"Renamed");
    EXPECT_EQ(Game().GetRootPath(), temp / L"Renamed");
}

TEST(RootInExecutablePath, IsFoundByWholeNamesAsWindowsComparesThem)
{
    const std::wstring folder = L"Sample Game";
    // Names match whole and without regard to case, and the root keeps the path's own spelling.
    // Sample Games is not Sample Game, so only Game.exe is cut off there and bin remains;
    // MyGame.exe does not end in the name Game.exe. With at_root the executable's folder wins over
    // the match on G.
    const struct
    {
        const wchar_t* executable;
        ExecutableLayout layout;
        std::optional<std::wstring> root;
    } cases[] = {
        {L"C:\\G\\Sample Game\\x\\a.exe", {.install_folder_name = folder}, L"C:\\G\\Sample Game"},
        {L"C:\\Sample Game\\Sample Game\\a.exe", {.install_folder_name = folder}, L"C:\\Sample Game\\Sample Game"},
        {L"C:\\G\\SAMPLE GAME\\bin\\Game.exe",
         {.install_folder_name = folder, .executable_file_name = L"Game.exe"},
         L"C:\\G\\SAMPLE GAME"},
        {L"C:\\G\\Sample Games\\bin\\Game.exe",
         {.install_folder_name = folder, .executable_file_name = L"Game.exe"},
         L"C:\\G\\Sample Games\\bin"},
        {L"C:\\G\\Renamed\\bin\\game.EXE", {.executable_file_name = L"bin\\Game.exe"}, L"C:\\G\\Renamed"},
        {L"C:\\G\\Renamed\\MyGame.exe", {.executable_file_name = L"Game.exe"}, std::nullopt},
        {L"C:\\G\\Renamed\\a.exe", {}, std::nullopt},
        {L"C:\\G\\bin\\Game.exe", {.at_root = true, .install_folder_name = L"G"}, L"C:\\G\\bin"},
    };
    for (const auto& [executable, layout, root] : cases)
        EXPECT_EQ(FindRootInExecutablePath(executable, layout), root) << executable;
}

TEST_F(GamePaths, AnInstallNeverGetsAFolderThatIsNotTheGamesOwn)
{
    // A default root wins over the folder name, and the folder name over the uninstall key. A bad
    // value ends the search instead of falling back: "." would mean C:\Zorun itself and
    // "..\windows" a folder outside it, and both give no path although Key is there.
    const struct
    {
        std::wstring default_root;
        std::wstring folder_name;
        std::wstring uninstall_key;
        std::optional<std::wstring> path;
    } cases[] = {
        {L"", L"Game", L"Key", L"C:\\Zorun\\Game"},
        {L"", L"", L"Key", L"C:\\Zorun\\Key"},
        {L"$SystemDrive$\\Play\\Game", L"Ignored", L"", L"C:\\Play\\Game"},
        {L"", L"", L"", std::nullopt},
        {L"", L".", L"Key", std::nullopt},
        {L"", L"..\\windows", L"Key", std::nullopt},
        {L"$Unknown$\\Game", L"Game", L"Key", std::nullopt},
    };
    for (const auto& [default_root, folder_name, uninstall_key, path] : cases)
    {
        info.default_install_root_path = default_root;
        info.install_folder_name = folder_name;
        info.registry_uninstall_key = uninstall_key;
        EXPECT_EQ(Game().GetInstallPath(), path);
    }

    // The description still holds the last row, which gave no path, so this answer comes from the
    // install itself.
    Install();
    EXPECT_EQ(Game().GetInstallPath(), root);
}

TEST_F(GamePaths, ChoosesTheExecutableBySwitchDescriptionAndMachine)
{
    using enum ArchitectureMode;
    // NotGiven leaves the choice to the description, and only its automatic flag brings in the
    // machine. X86 and X64 overrule both, even X64 on a machine without it. Automatic goes by the
    // machine although the description's flag is off.
    const struct
    {
        ArchitectureMode mode;
        bool automatic;
        bool x64_machine;
        bool takes_x64;
    } cases[] = {
        {NotGiven, false, true, false}, {NotGiven, true, true, true}, {NotGiven, true, false, false},
        {X86, true, true, false},       {X64, false, false, true},    {Automatic, false, true, true},
    };

    info.executable_file_name_x64 = L"Game64.exe";
    Put(root + L"\\Game64.exe", "");
    Install();

    FakeMachine machine;
    for (const auto& [mode, automatic, x64_machine, takes_x64] : cases)
    {
        machine.native_x64 = x64_machine;
        info.auto_architecture_mode = automatic;
        CGame game = Game();
        game.SetArchitectureMode(mode);
        game.SelectExecutable();
        EXPECT_EQ(game.GetExecutablePath(), root + (takes_x64 ? L"\\Game64.exe" : L"\\bin\\SampleGame.exe"));
    }
}

TEST_F(GamePaths, TheCompanionAppIsFoundByItsOwnRules)
{
    info.game_code = kCompanionGameCode;
    EXPECT_FALSE(IsVintInstalled());

    const std::wstring usual = GetProgramFilesFolder() + L"\\Zorun\\ZorunVint\\ZorunVint.exe";
    Put(usual, "");
    EXPECT_EQ(Game().GetExecutablePath(), usual);

    // A recorded path is final here: the file at the usual place still exists, yet the app counts
    // as not installed.
    RegSetValueByFullPath(L"HKLM\\Software\\Zorun\\ZorunVint\\Executable", temp / L"gone.exe");
    EXPECT_FALSE(IsVintInstalled());
}

// Keeps the kind of each warning and gives the same answer to all, which is to stop unless
// continues is set.
struct Player : SpecWarningPromptInterface
{
    bool ContinueDespite(const SpecWarning& warning) override
    {
        warnings.push_back(warning.kind);
        return continues;
    }

    bool continues = false;
    std::vector<SpecWarning::Kind> warnings;
};

TEST_F(GameTest, AMissedRequirementStopsAnInstallUnlessThePlayerInsists)
{
    FakeMachine machine;
    machine.version = OsVersion{.major = 6, .minor = 1};
    machine.native_x64 = false;

    // The version asked for equals the machine's, so the minimum is inclusive. Without a prompt
    // nobody can insist, and a missed requirement simply fails.
    info.os_version = MakeVersionNumber(6, 1);
    EXPECT_TRUE(Game().CheckSystemRequirements(nullptr));
    info.x64_only = true;
    EXPECT_FALSE(Game().CheckSystemRequirements(nullptr));

    // Lifted again so that the version is the only requirement missed from here on.
    info.x64_only = false;
    info.os_version = MakeVersionNumber(10);
    Player player;
    EXPECT_FALSE(Game().CheckSystemRequirements(&player));
    player.continues = true;
    EXPECT_TRUE(Game().CheckSystemRequirements(&player));
    // One warning for each of the two checks that had a player. The parentheses matter: they ask
    // for two equal elements.
    EXPECT_EQ(player.warnings, std::vector(2, SpecWarning::Kind::OperatingSystem));
}

TEST_F(GameTest, PanelAddressesCarryEscapedValues)
{
    info.install_panel_image_url = L"https://a/?n=%MSN%&s=%SID%&again=%SID%";
    // An empty first value becomes 0, and both places of %SID% are filled. Unescaped, the & would
    // start a new parameter and the # would cut off the rest.
    EXPECT_EQ(Game().GetPanelImageUrl(L"", L"1&x=#", PanelKind::Install),
              L"https://a/?n=0&s=1%26x%3D%23&again=1%26x%3D%23");
    EXPECT_EQ(Game().GetPanelImageUrl(L"7", L"8", PanelKind::Patch), L"");
}

} // namespace
} // namespace qel::test
