#include "app/provider/service_provider.h"

#include "app/provider/provider_work.h"
#include "foundation/base/enums.h"
#include "foundation/base/stage.h"
#include "foundation/registry/registry.h"
#include "login/services/login_prompt.h"
#include "support/release.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

constexpr uint32_t kGame = 4242;

class MockLoginPrompt : public LoginPromptInterface
{
public:
    MOCK_METHOD(void, ShowMessage, (const std::wstring&), (override));
    MOCK_METHOD(void, ShowExecutionTokenErrorAlert, (), (override));
    MOCK_METHOD(void, ShowOtpAlert, (const LoginContext&), (override));
    MOCK_METHOD(void, ShowGameRestrictionAlert, (const LoginContext&, const std::wstring&, GameRestrictionKind),
                (override));
    MOCK_METHOD(VopassAnswer, ShowVopass, (const LoginContext&, const std::wstring&), (override));
    MOCK_METHOD(NoticeChoice, ShowVopassComplete, (HWND), (override));
    MOCK_METHOD(NoticeChoice, ShowRegisteredPC, (HWND), (override));
};

class Provider : public testing::Test
{
protected:
    Provider()
    {
        sandbox::PointSettingsHere();
        PutTree(temp_ / L"source", files_);
        sandbox::Call("pack_package", {{L"source", temp_ / L"source"}, {L"output", temp_ / L"www\\game.zip"}});
        setup_url_ = sandbox::ServeFolder(L"/setup", temp_ / L"www") + L"/game.nfo";
        PublishGame();
    }

    void PublishGame(JsonObject members = {}) const
    {
        members.insert(members.end(), {{L"game_code", kGame}, {L"setup_file_url", setup_url_}});
        sandbox::Call("publish_sample_game", std::move(members));
    }

    /// What a host does after an install.
    void RegisterGame() const
    {
        const std::wstring key = L"HKLM\\Software\\Zorun\\SampleGame";
        ASSERT_TRUE(RegSetValueByPath(key, L"RootPath", folder_));
        ASSERT_TRUE(RegSetValueByPath(key, L"Executable", folder_ + L"\\SampleGame.exe"));
    }

    QELInstallProgress Progress()
    {
        QELInstallProgress progress{1, 1};
        EXPECT_TRUE(provider_.GetInstallProgress(&progress));
        return progress;
    }

    bool Reaches(Stage stage)
    {
        return WaitUntil([&] { return Progress().stage == ToNumber(stage); });
    }

    bool StartInstall(BOOL keep_work_folder = TRUE)
    {
        return provider_.StartInstall(kGame, root_.c_str(), keep_work_folder);
    }

    /// Leaves an install waiting for the rest of its download.
    void StallInstall()
    {
        sandbox::Inject(L"/setup/*.zip", L"stall", {{L"after", 1000}, {L"method", L"GET"}});
        ASSERT_TRUE(StartInstall());
        ASSERT_TRUE(WaitUntil([&] { return provider_.HasInstallWorkFolder(kGame); }) && Reaches(Stage::Downloading));
    }

    const TempFolder temp_;
    const std::wstring root_ = temp_ / L"games";
    const std::wstring folder_ = root_ + L"\\Sample Game";
    const Tree files_{{L"SampleGame.exe", "program"}, {L"data\\world.pak", Noise(50'000)}};
    std::wstring setup_url_;
    testing::StrictMock<MockLoginPrompt> prompt_;
    CQELServiceProvider provider_{prompt_};
};

TEST_F(Provider, AnswersBeforeAnyJob)
{
    EXPECT_EQ(Progress().percent, 0u);
    EXPECT_EQ(Progress().stage, 10000u);
    EXPECT_TRUE(provider_.IsStopRequested());
    EXPECT_EQ(provider_.RequestStop(), 0);
    EXPECT_FALSE(provider_.StopInstall());
    EXPECT_FALSE(provider_.IsGameInstalled(kGame) || provider_.HasInstallWorkFolder(kGame) ||
                 provider_.IsPatchNeeded(kGame) || provider_.CheckRestore(kGame));

    uint32_t untouched = 7;
    provider_.GetLastError(&untouched, &untouched, &untouched);
    EXPECT_EQ(untouched, 7u);
}

TEST_F(Provider, GivesNamesAndFoldersWholeOrNotAtAll)
{
    const std::wstring name = L"Zr.Event.SingleInstance.-2";
    wchar_t buffer[64] = L"?";
    EXPECT_FALSE(provider_.GetSingleInstanceEventName(0xFFFFFFFE, buffer, name.size()));
    EXPECT_FALSE(provider_.GetSingleInstanceEventName(0xFFFFFFFE, buffer, 0x80000000));
    EXPECT_FALSE(provider_.GetSingleInstanceEventName(0xFFFFFFFE, nullptr, 64));
    EXPECT_STREQ(buffer, L"?");
    EXPECT_TRUE(provider_.GetSingleInstanceEventName(0xFFFFFFFE, buffer, name.size() + 1));
    EXPECT_EQ(buffer, name);

    EXPECT_FALSE(provider_.IsGameRunning(0xFFFFFFFE));
    const UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, buffer));
    EXPECT_TRUE(provider_.IsGameRunning(0xFFFFFFFE));

    EXPECT_FALSE(provider_.SetDownloadFolder(nullptr));
    ASSERT_TRUE(provider_.SetDownloadFolder(L"C:\\Down"));
    EXPECT_FALSE(provider_.GetDownloadFolder(buffer, 7));
    EXPECT_TRUE(provider_.GetDownloadFolder(buffer, 8));
    EXPECT_STREQ(buffer, L"C:\\Down");
}

TEST_F(Provider, EmptiesTheInstallFolderUnlessTheGameForbidsIt)
{
    Put(folder_ + L"\\save.dat", "save");
    PublishGame({{L"not_delete_target_path", true}});
    ASSERT_TRUE(StartInstall() && Reaches(Stage::InstallFinished));
    EXPECT_TRUE(Exists(folder_ + L"\\save.dat"));

    PublishGame();
    ASSERT_TRUE(StartInstall() && Reaches(Stage::InstallFinished));
    EXPECT_TRUE(ReadTree(folder_) == files_);
    EXPECT_EQ(Progress().percent, 100u);
}

TEST_F(Provider, RefusesAnInstallFolderThatIsNotTheGamesOwn)
{
    Put(root_ + L"\\Other Game\\canary", "alive");
    EXPECT_FALSE(provider_.StartInstall(kGame, L"", TRUE));
    EXPECT_FALSE(provider_.StartInstall(kGame, L"games", TRUE));
    for (const wchar_t* name : {L"", L".", L"..", L"a\\..", L"\\"})
    {
        PublishGame({{L"install_folder_name", name}, {L"registry_uninstall_key", name}});
        EXPECT_FALSE(StartInstall()) << name;
    }
    EXPECT_EQ(ReadTree(root_), (Tree{{L"Other Game\\canary", "alive"}}));
}

TEST_F(Provider, AStalledInstallKeepsPatchesOutAndCanBeStoppedAndBegunAnew)
{
    // The work folder is dated by the address alone, whatever a setup program would be told.
    setup_url_ += L" -silent";
    PublishGame();
    ASSERT_TRUE(provider_.SetDownloadFolder((temp_ / L"downloads").c_str()));
    StallInstall();
    EXPECT_FALSE(provider_.RunPatch(kGame));
    EXPECT_FALSE(provider_.IsStopRequested());

    EXPECT_TRUE(provider_.StopInstall());
    EXPECT_EQ(Progress().stage, ToNumber(Stage::Cancelled));
    EXPECT_TRUE(provider_.HasInstallWorkFolder(kGame));

    // An install that fails shows what was left in the work folder.
    const std::wstring marker = provider::FindInstallWorkFolder(*provider::LoadGame(kGame)) + L"\\marker";
    ASSERT_TRUE(marker.starts_with(temp_ / L"downloads\\4242\\install\\"));
    Put(marker, "kept");
    sandbox::ClearFaults();
    sandbox::Inject(L"/setup/*.zip", L"status", {{L"status", 404}});
    ASSERT_TRUE(StartInstall(TRUE) && Reaches(Stage::InstallFailed));
    EXPECT_TRUE(Exists(marker));

    uint32_t code = 0;
    provider_.GetLastError(nullptr, &code, nullptr);
    EXPECT_NE(code, 0u);

    ASSERT_TRUE(StartInstall(FALSE) && Reaches(Stage::InstallFailed));
    EXPECT_FALSE(Exists(marker));
}

TEST_F(Provider, AnInstallThatDropsTheEarlierDownloadStartsAtOnceAndStopsWhileTheListServerIsSilent)
{
    // A limit that a host's window notices, far below the time that a silent server takes to give up.
    constexpr auto kAtOnce = 5s;
    using Clock = std::chrono::steady_clock;
    sandbox::Inject(L"/setup/*", L"silence");

    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(StartInstall(FALSE));
    EXPECT_LT(Clock::now() - asked, kAtOnce);
    EXPECT_TRUE(WaitUntil([] { return !sandbox::Requests(L"/setup/game.nfo").empty(); }));
    EXPECT_TRUE(provider_.StopInstall()) << "the wait for the server ends with the stop";
    EXPECT_EQ(Progress().stage, ToNumber(Stage::Cancelled));
}

TEST_F(Provider, PatchesAndChecksARegisteredGame)
{
    PutTree(folder_, files_);
    RegisterGame();
    EXPECT_TRUE(provider_.IsGameInstalled(kGame));
    EXPECT_FALSE(provider_.RunPatch(kGame)) << "no location is known";

    const std::wstring url = sandbox::PublishRelease(L"/patch", files_).url;
    sandbox::Call("set_patch_url", {{L"game_code", kGame}, {L"url", url}});
    EXPECT_TRUE(provider_.RunPatch(kGame));
    EXPECT_FALSE(provider_.IsPatchNeeded(kGame));

    sandbox::PublishRelease(L"/patch", {{L"SampleGame.exe", "program 2"}});
    EXPECT_TRUE(provider_.IsPatchNeeded(kGame));
    EXPECT_TRUE(provider_.RunPatch(kGame));
    EXPECT_EQ(Contents(folder_ + L"\\SampleGame.exe"), "program 2");

    EXPECT_FALSE(provider_.CheckRestore(kGame));
    sandbox::Serve(L"/setup/restore.xml", "<restore><url>" + std::string(url.begin(), url.end()) + "</url></restore>");
    EXPECT_TRUE(provider_.CheckRestore(kGame));

    provider_.Destroy(1);
    EXPECT_FALSE(provider_.IsGameInstalled(kGame) || provider_.RunPatch(kGame) || StartInstall());
}

TEST_F(Provider, ChecksARestoreWithinItsBoundWhileThePublisherIsSilent)
{
    // Below the 30 s that one silent answer used to take, and within the minute that a host is told to expect.
    constexpr auto kBound = 25s;
    using Clock = std::chrono::steady_clock;
    PutTree(folder_, files_);
    RegisterGame();
    ASSERT_TRUE(provider_.IsGameInstalled(kGame));
    const std::wstring url = sandbox::PublishRelease(L"/patch", files_).url;
    sandbox::Serve(L"/setup/restore.xml", "<restore><url>" + std::string(url.begin(), url.end()) + "</url></restore>");

    for (const wchar_t* silent : {L"/setup/restore.xml", L"/patch/*"})
    {
        sandbox::ClearFaults();
        sandbox::Inject(silent, L"silence");
        const Clock::time_point asked = Clock::now();
        EXPECT_FALSE(provider_.CheckRestore(kGame)) << silent;
        EXPECT_LT(Clock::now() - asked, kBound) << silent;
    }
    sandbox::ClearFaults();
    EXPECT_TRUE(provider_.CheckRestore(kGame));
}

TEST_F(Provider, LogsInOnlyWhenTheWholeTokenFits)
{
    const std::wstring expected = L"YH12:player:0:1001:sandbox-game-token";
    wchar_t token[64] = L"?";
    const auto log_in = [&](size_t capacity) {
        return provider_.Login(L"YH12:player:0:1001:sandbox-passport", kGame, nullptr, token, capacity, 0);
    };
    sandbox::Call("redirect_login", {{L"folder", L"C:\\QEL"}});

    EXPECT_FALSE(log_in(expected.size()));
    EXPECT_STREQ(token, L"?");
    EXPECT_TRUE(log_in(expected.size() + 1));
    EXPECT_EQ(token, expected);

    sandbox::Call("script_login", {{L"reply", JsonObject{{L"result", 20014}}}});
    EXPECT_CALL(prompt_, ShowExecutionTokenErrorAlert());
    EXPECT_FALSE(log_in(std::size(token)));
}

TEST_F(Provider, TellsOfMaintenance)
{
    bool available = false;
    wchar_t start[8] = L"?";
    wchar_t end[3] = L"?";
    provider_.CheckMaintenance(kGame, &available, start, 8, end, 3);
    EXPECT_TRUE(available);

    sandbox::Call("start_maintenance", {{L"game_code", kGame}});
    provider_.CheckMaintenance(kGame, nullptr, start, 8, end, 3);
    EXPECT_STREQ(start, L"?");

    provider_.CheckMaintenance(kGame, &available, start, 8, end, 3);
    EXPECT_FALSE(available);
    EXPECT_STREQ(start, L"06:00");
    EXPECT_STREQ(end, L"10");
}

} // namespace
} // namespace qel::test
