/*
 * Covers what the launcher does around a game: dating a release, choosing its work folder, copying
 * the launcher's modules beside the game and restarting itself. A release time is read from a
 * served file's modification date and becomes the last part of the folder's path. The tests use a
 * sandbox server, real files and a fake machine that records shell requests, and they compare
 * error texts in full where the wording counts.
 */
#include "games/launcher_environment.h"

#include "foundation/files/folders.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "games/game_fixture.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/fake_prompts.h"
#include "support/sandbox.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using LauncherEnvironment = GameTest;

TEST_F(LauncherEnvironment, AWorkFolderIsDatedByItsRelease)
{
    // The seconds fall away and the time is used as UTC: 09:07:30 on 5 March 2022 ends the path as
    // 202203050907.
    constexpr int64_t kFifthOfMarch2022At090730 = 1646471250;
    const std::wstring url = sandbox::Serve(L"/files.nfo", "list");
    sandbox::SetLastModified(L"/files.nfo", kFifthOfMarch2022At090730);
    const std::optional<SYSTEMTIME> release = GetReleaseTime(url);
    ASSERT_TRUE(release);
    const std::wstring download_root = GetDownloadFolderPath();
    const WorkFolderPlace place{.kind = WorkKind::Patch, .game_code = 123, .download_root = download_root};
    EXPECT_EQ(BuildDatedGamePath(place, *release)->folder, L"C:\\Zorun\\Download\\123\\patch\\202203050907");

    std::wstring error;
    // Nothing is served under this address. The error text is optional, as the call above shows by
    // leaving it out.
    EXPECT_FALSE(GetReleaseTime(url + L"2", &error));
    EXPECT_THAT(error, HasSubstr(L"404"));
}

TEST(DatedGamePath, EachReleaseWorksInAFolderOfItsOwnThatNeverHoldsTheGame)
{
    using enum WorkKind;
    const SYSTEMTIME release{.wYear = 2022, .wMonth = 3, .wDay = 5, .wHour = 9, .wMinute = 7, .wSecond = 30};
    // Each folder ends in the release's minute, which the table leaves out.
    const wchar_t* const none = nullptr;
    // The root is what can be deleted as a whole, and the folder is where the work is done.
    // Without a download root, an install falls back to the temporary folder with an empty root,
    // and a patch to QEL_patch inside the game. Neither takes the other's fallback: an install
    // with only a game folder and a patch with only a temporary one get no path.
    const struct
    {
        WorkFolderPlace place;
        std::wstring_view root;
        const wchar_t* folder;
    } cases[] = {
        {{Install, 123, L"C:\\Down", L"C:\\Games\\A", L"C:\\Temp"}, L"C:\\Down\\123", L"C:\\Down\\123\\install"},
        {{Install, 123, L"C:\\Down\\", L"", L""}, L"C:\\Down\\123", L"C:\\Down\\123\\install"},
        {{Install, 123, L"", L"C:\\Games\\A", L"C:\\Temp"}, L"", L"C:\\Temp"},
        {{Install, 123, L"", L"C:\\Games\\A", L""}, {}, none},
        {{Patch, 123, L"C:\\Down", L"C:\\Games\\A", L""}, L"C:\\Down\\123", L"C:\\Down\\123\\patch"},
        {{Patch, 123, L"", L"C:\\Games\\A", L"C:\\Temp"}, L"C:\\Games\\A\\QEL_patch", L"C:\\Games\\A\\QEL_patch"},
        {{Patch, 123, L"", L"", L"C:\\Temp"}, {}, none},

        // The game's root of downloads gets deleted: a game that the player put there keeps its patch data apart.
        {{Patch, 123, L"C:\\Down", L"C:\\Down\\123", L""}, L"C:\\Down\\123\\QEL_patch", L"C:\\Down\\123\\QEL_patch"},
        {{Patch, 123, L"C:\\Down", L"c:\\DOWN\\123\\G", L""},
         L"c:\\DOWN\\123\\G\\QEL_patch",
         L"c:\\DOWN\\123\\G\\QEL_patch"},
        {{Patch, 123, L"C:\\Down", L"C:\\Down\\1234", L""}, L"C:\\Down\\123", L"C:\\Down\\123\\patch"},
    };
    for (const auto& [place, root, folder] : cases)
    {
        SCOPED_TRACE(
            testing::PrintToString(std::make_tuple(place.kind == Patch, place.download_root, place.install_folder)));
        const std::optional<DatedGamePath> built = BuildDatedGamePath(place, release);
        // A null folder in the table means that no path may be built. Being an ASSERT, a mismatch
        // ends the test here.
        ASSERT_EQ(built.has_value(), folder != none);
        if (built)
        {
            EXPECT_EQ(built->root, root);
            EXPECT_EQ(built->folder, JoinPath(folder, L"202203050907"));
        }
    }

    // Month, day, hour and minute are padded to two digits, and 59 seconds do not round the minute
    // up. A place with only a download root counts as an install of game 0.
    const SYSTEMTIME early{.wYear = 2009, .wMonth = 1, .wDay = 2, .wHour = 3, .wMinute = 4, .wSecond = 59};
    EXPECT_EQ(BuildDatedGamePath({.download_root = L"C:\\Down"}, early)->folder, L"C:\\Down\\0\\install\\200901020304");
}

TEST_F(LauncherEnvironment, TheLaunchersModulesGoWithTheGameOverNoFileOfTheGames)
{
    // What says that it is one of our modules is ours to replace, whatever its name.
    const std::string ours = Contents(BuildFile(L"bin\\QELResource.dll"));
    // Every module has the bytes of the same library, even QEL.exe, so only the content can tell
    // whose file it is. The .dat name comes from the game code and channel 3, written as _03.
    const Tree modules{{L"QELResource.dll", ours}, {L"QELDll.dll", ours}, {L"QEL.exe", ours}, {L"149073_03.dat", "c"}};
    PutTree(temp / L"Shared\\QEL", modules);
    Put(root + L"\\QEL.exe", ours);
    // A plain copy over a read-only file fails, so replacing the older module has to cope with the
    // attribute.
    SetFileAttributesW((root + L"\\QEL.exe").c_str(), FILE_ATTRIBUTE_READONLY);

    InstallParams job = Job();
    job.shared_root_folder = temp / L"Shared";
    job.channel = 3;
    EXPECT_TRUE(CopyLauncherModules(job));
    // The whole tree is compared, so an extra file would fail the test just as a missing one
    // would.
    EXPECT_EQ(ReadTree(root), modules);

    // A game's own file of a module's name stays the game's, and the copy names it.
    for (const auto& [name, module] :
         {std::pair{L"QELDll.dll", L"QELDll.dll"}, {L"qelresource.DLL", L"QELResource.dll"}})
    {
        PutTree(root, modules);
        // In the second round the name differs from the module's only in case. Windows takes it
        // for the same file, so this overwrites the module, and the error still uses the module's
        // spelling.
        Put(root + L'\\' + name, "the game's");
        std::wstring error;
        EXPECT_FALSE(CopyLauncherModules(job, &error));
        // Read straight after the copy, before another call can change it. ERROR_FILE_EXISTS is
        // the 80 in the text.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
        EXPECT_EQ(error, Format(L"QEL Module copy failed(80) : %s to %s, which is the game's own file",
                                temp / (L"Shared\\QEL\\" + std::wstring(module)), root + L'\\' + module));
        EXPECT_EQ(Contents(root + L'\\' + name), "the game's");
        // Leaves no file of the game's under a module's name for the next copy to stumble on.
        RemoveFile(root + L'\\' + name);
    }

    // Channel 0 has no suffix, so the copy looks for 149073.dat, which the shared folder lacks; 2
    // is the system's code for a missing file.
    job.channel = 0;
    std::wstring error;
    EXPECT_FALSE(CopyLauncherModules(job, &error));
    EXPECT_EQ(error, L"QEL Module copy failed(2) : " + temp / L"Shared\\QEL\\149073.dat to " + root + L"\\149073.dat");
}

TEST_F(LauncherEnvironment, ARestartGoesThroughTheShellAndExplainsItsFailure)
{
    FakeMachine machine;
    ScriptedMessages player;
    // The longest argument that is accepted; one more character is refused below.
    const std::wstring longest(2000, L'x');
    EXPECT_TRUE(RunSelf(longest, {.elevate = true, .prompts = &player}));
    // The shell reports this when the player turns down the elevation prompt, so a message would
    // tell them nothing new.
    machine.shell_error = ERROR_CANCELLED;
    EXPECT_FALSE(RunSelf(L"-mode:launch", {.prompts = &player}));
    EXPECT_THAT(player.Texts(), ElementsAre()) << "the player declined, and knows";

    // From here on the shell fails for a reason that the player cannot know. The argument that is
    // too long gets its own message, before the shell is asked.
    machine.shell_error = ERROR_ACCESS_DENIED;
    EXPECT_FALSE(RunSelf(longest + L"x", {.prompts = &player}));
    EXPECT_FALSE(RunSelf(L"-mode:launch", {.prompts = &player}));
    EXPECT_FALSE(RunSelf(L"-mode:launch")) << "a silent run tells nobody";
    std::vector<std::wstring> boxes;
    for (const ShownBox& box : player.Shown())
        boxes.push_back(box.caption + L": " + box.text);
    EXPECT_THAT(
        boxes, ElementsAre(L"Error!: Argument Length is Too Long!", L"ERROR!: QEL Execute Failed! (error code=5)\r\n"));

    const std::vector<ShellRequest> requests = machine.ShellRequests();
    // Five restarts were tried but four reached the shell, the one with 2001 characters being
    // refused earlier. The silent run counts, for it differs only in showing no message.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].verb + L" " + requests[0].file + L" " + requests[0].parameters,
              L"runas " + GetProgramPath() + L" " + longest);
    // Without elevate the verb is a plain open, which asks for no higher rights.
    EXPECT_EQ(requests[1].verb, L"open");
}

} // namespace
} // namespace qel::test
