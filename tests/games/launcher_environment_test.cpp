#include "games/launcher_environment.h"

#include "foundation/files/folders.h"
#include "games/game_fixture.h"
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
    constexpr int64_t kFifthOfMarch2022At090730 = 1646471250;
    const std::wstring url = sandbox::Serve(L"/files.nfo", "list");
    sandbox::SetLastModified(L"/files.nfo", kFifthOfMarch2022At090730);
    const std::optional<SYSTEMTIME> release = GetReleaseTime(url);
    ASSERT_TRUE(release);
    EXPECT_EQ(BuildDatedGamePath(GetDownloadFolderPath(), L"patch", 123, *release),
              L"C:\\Zorun\\Download\\123\\patch\\202203050907");
    EXPECT_EQ(BuildDatedGamePath(L"", L"patch", 123, *release), L"");

    std::wstring error;
    EXPECT_FALSE(GetReleaseTime(url + L"2", &error));
    EXPECT_THAT(error, HasSubstr(L"404"));
}

TEST_F(LauncherEnvironment, TheLaunchersModulesGoWithTheGame)
{
    const Tree modules{{L"QELResource.dll", "r"}, {L"QELDll.dll", "d"}, {L"QEL.exe", "e"}, {L"149073_03.dat", "c"}};
    PutTree(temp / L"Shared\\QEL", modules);
    Put(root + L"\\QEL.exe", "older");
    SetFileAttributesW((root + L"\\QEL.exe").c_str(), FILE_ATTRIBUTE_READONLY);

    InstallParams job = Job();
    job.shared_root_folder = temp / L"Shared";
    job.channel = 3;
    EXPECT_TRUE(CopyLauncherModules(job));
    EXPECT_EQ(ReadTree(root), modules);

    job.channel = 0;
    std::wstring error;
    EXPECT_FALSE(CopyLauncherModules(job, &error));
    EXPECT_EQ(error, L"QEL Module copy failed(2) : " + temp / L"Shared\\QEL\\149073.dat to " + root + L"\\149073.dat");
}

TEST_F(LauncherEnvironment, ARestartGoesThroughTheShellAndExplainsItsFailure)
{
    FakeMachine machine;
    ScriptedMessages player;
    const std::wstring longest(2000, L'x');
    EXPECT_TRUE(RunSelf(longest, {.elevate = true, .prompts = &player}));
    machine.shell_error = ERROR_CANCELLED;
    EXPECT_FALSE(RunSelf(L"-mode:launch", {.prompts = &player}));
    EXPECT_THAT(player.Texts(), ElementsAre()) << "the player declined, and knows";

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
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].verb + L" " + requests[0].file + L" " + requests[0].parameters,
              L"runas " + GetProgramPath() + L" " + longest);
    EXPECT_EQ(requests[1].verb, L"open");
}

} // namespace
} // namespace qel::test
