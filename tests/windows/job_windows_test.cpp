/*
 * Runs patches and installs through their windows, with a scripted player at the controls. Play
 * and PlayBeside take the job and a player callback, which waits for panes by name, clicks and
 * presses keys; afterwards the tests check the outcome, the files or the pages opened. To hold a
 * job midway, a test stalls the download until sandbox::ClearFaults, or scripts the phases itself
 * with ScriptedInstall. The first two tests only check calculations and open no window.
 */
#include "windows/windows_fixture.h"

#include "engine/facade/job_facades.h"
#include "foundation/base/thread.h"
#include "services/companion/companion.h"
#include "support/environment.h"
#include "support/programs.h"
#include "support/release.h"
#include "support/screenshot.h"
#include "windows/frames/skinned_prompts.h"
#include "windows/panes/tray_notify_manager.h"

namespace qel::test {
namespace {

TEST(MainFrameSize, FollowsThePageWithinTheWorkArea)
{
    // The frame adds 6 to the width and 116 to the height, unless the page's third field is true:
    // 1000x500 becomes 1006x616, while 800x600 stays. A side that isn't positive, or a page that
    // isn't available, falls back to the artwork's 684x369, which with the frame is 690x485. The
    // work area is the upper limit: 600 + 116 = 716 is cut to 680, and INT_MAX to 1280 without
    // overflowing on the way.
    const std::tuple<PanelPage, bool, Size> cases[] = {
        {{L"", {0, 0}, true}, false, {684, 369}}, {{L"", {800, 600}, true}, true, {800, 600}},
        {{L"", {1000, 600}}, false, {690, 485}},  {{L"", {1000, 500}}, true, {1006, 616}},
        {{L"", {0, 600}}, true, {690, 680}},      {{L"", {INT_MAX, -1}}, true, {1280, 485}},
    };
    for (const auto& [page, available, wanted] : cases)
        EXPECT_TRUE(ComputeMainFrameSize(page, available, {1280, 680}) == wanted)
            << wanted.width << "x" << wanted.height;
}

TEST(PanelAddress, AnImageIsOnTheWebWhereverItsAddressSaysSo)
{
    // The ending makes it an image, in capitals or not. An http address anywhere in the text then
    // puts it on the web, even inside the query of an address that names no scheme itself.
    const std::pair<std::wstring, PanelContent> cases[] = {
        {L"main.html", PanelContent::Page},
        {L"https://cdn.example/panel.html", PanelContent::Page},
        {L"HTTPS://cdn.example/logo.JPG", PanelContent::WebImage},
        {L"//proxy.example/?from=http://cdn.example/logo.gif", PanelContent::WebImage},
        {L"C:\\games\\logo.PNG", PanelContent::DefaultImage},
        {L"BINARY/img_default.jpg", PanelContent::DefaultImage},
    };
    for (const auto& [address, wanted] : cases)
        EXPECT_EQ(ClassifyPanelAddress(address), wanted) << address;
}

/// Keeps Enter down, on whatever window would have the keys, until the job's window has gone.
void HoldEnter(const Screen& window)
{
    // The box is looked up afresh in each round, since it may open while the key is down. Both
    // windows get the key, so whichever is in front can't escape it.
    EXPECT_TRUE(Await([&] {
        for (const HWND frame : {window.Frame(), FindFrame(kBox)})
        {
            // KF_REPEAT in the high word says that the key was already down, so the message looks
            // like auto-repeat and not like a fresh press.
            if (const HWND view = frame ? GetWindow(frame, GW_CHILD) : nullptr)
                PostMessageW(view, WM_KEYDOWN, VK_RETURN, MAKELPARAM(1, KF_REPEAT));
        }
        return !IsWindow(window.Frame());
    }));
}

/// Opens the cancel question and leaves it open while `fail` runs; the error's box must take its place.
void FailBehindTheQuestion(const Screen& window, const std::function<void()>& fail)
{
    window.Click(L"btn_cancel");
    const Screen question(kBox);
    EXPECT_TRUE(question.Shows(L"btn_black_yes"));
    fail();
    // The error's box uses the same pane name as the question. Without this wait the next Screen
    // could find the question, which is about to go, and click in vain.
    question.AwaitClosed();
    Screen(kBox).Click(L"btn_redirection_page");
}

// Show runs ShowPatch while the player acts on the main pane. TearDown expects that no job is
// active any more, so a test which takes a lease itself has to give it back before it ends.
class PatchWindow : public WindowsTest
{
protected:
    Outcome Show(const std::function<void(const Screen&)>& player)
    {
        return Play([&] { return ShowPatch(); }, [&] { player(Screen(kMainPane)); });
    }

    void TearDown() override { EXPECT_EQ(GetActiveJobKind(), JobKind::None); }
};

TEST_F(PatchWindow, APatchGoesOnAfterANoAndClosesItselfWhenDoneEvenBehindTheQuestion)
{
    // The stall keeps the download from finishing until the second question is open. That question
    // is never answered: the finished patch has to close the window and report Done all the same.
    // The Enter pressed earlier must not end the job either.
    PublishStalledPatch();
    EXPECT_EQ(Show([](const Screen& window) {
                  AwaitStall();
                  window.Press(VK_RETURN);
                  window.Click(L"btn_close");
                  const Screen first(kBox);
                  first.Click(L"btn_green_no");
                  // The second question has the same pane name, so the first must be gone before
                  // it is looked for.
                  first.AwaitClosed();

                  window.CloseBySystem();
                  const Screen second(kBox);
                  sandbox::ClearFaults();
              }).GetKind(),
              Outcome::Kind::Done);
    EXPECT_TRUE(Contents(folder_ + L"\\large.pak") == content_.at(L"large.pak"));
}

TEST_F(PatchWindow, ACancelEndsAStalledDownload)
{
    PublishStalledPatch();
    EXPECT_EQ(Show([](const Screen& window) {
                  AwaitStall();
                  window.Click(L"btn_cancel");
                  Screen(kBox).Click(L"btn_black_yes");
              }).GetKind(),
              Outcome::Kind::Ended);
    // The progress can still be read after the job has ended, and keeps its last stage.
    EXPECT_EQ(GetJobProgress().stage, Stage::Cancelled);

    // The small window takes up what is left, and needs no player.
    sandbox::ClearFaults();
    // Runs the same patch_ again, now through the mini frame and without Play. Done and the equal
    // contents show that a cancelled download leaves nothing behind that would spoil the next one.
    const Outcome mini = WatchPatch(patch_, [&](PatchManager& manager) {
        return CMiniFrame().ShowPatch(manager, {game_, {}});
    });
    EXPECT_EQ(mini.GetKind(), Outcome::Kind::Done);
    EXPECT_TRUE(Contents(folder_ + L"\\large.pak") == content_.at(L"large.pak"));
}

TEST_F(PatchWindow, AFailureWithEnterHeldIsNoSuccess)
{
    PublishStalledPatch(Ending::Failure);
    EXPECT_EQ(Show([](const Screen& window) {
                  AwaitStall();
                  // The patch was published to fail, so lifting the stall brings the error while
                  // Enter goes to both the job's window and the box. The key may close them, but
                  // the outcome must remain Failed.
                  sandbox::ClearFaults();
                  HoldEnter(window);
              }).GetKind(),
              Outcome::Kind::Failed);
}

TEST_F(PatchWindow, AFailureTakesTheCancelQuestionBack)
{
    PublishStalledPatch(Ending::Failure);
    const Outcome ended = Show([](const Screen& window) {
        AwaitStall();
        // Lifting the stall is what makes this patch fail, so the error arrives while the question
        // is open.
        FailBehindTheQuestion(window, sandbox::ClearFaults);
    });
    ASSERT_TRUE(ended.IsFailed());
    // Exactly one page opens, from the button on the error's box, and it is the page for the error
    // that the outcome carries.
    EXPECT_THAT(Opened(), testing::ElementsAre(GetErrorPageUrl(ended.Why())));
}

TEST_F(PatchWindow, ARunningGameIsNamedAsTheCauseInPlaceOfAnError)
{
    Put(folder_ + L"\\Game.exe", Contents(BuildFile(L"sandbox\\SampleGame.exe")));
    Put(folder_ + L"\\game.json", R"({"stay": true})");
    std::wstring command = L'"' + folder_ + L"\\Game.exe\"";
    // While the copy runs from the game's folder, Windows keeps its file from being written. The
    // patch then fails with ERROR_SHARING_VIOLATION, the detail checked at the end.
    const UniqueHandle process = StartProgram({}, command, folder_.c_str());
    ASSERT_TRUE(process);

    patch_.download_locations = sandbox::PublishRelease(L"/patch", content_).url;
    const auto restore = [&] {
        return WatchPatch(patch_, [&](PatchManager& manager) {
            return CMainFrame().ShowPatch(manager, {game_, command, PatchReason::Restore}, {});
        });
    };
    const auto player = [] {
        // Waits for both windows before the header is read, because the text is the one that goes
        // with the failure.
        const Screen window(kMainPane), box(kBox);
        EXPECT_EQ(window.TextOf(L"txt_headermsg"), LoadString(Text::RestoreFailed));
        box.Click(L"btn_confirm_only"); // the error's box would have the help button
    };
    const Outcome ended = Play(restore, player);
    ASSERT_TRUE(ended.IsFailed());
    EXPECT_EQ(ended.Why().detail, uint64_t{ERROR_SHARING_VIOLATION});
    // Closing the handle alone would leave the game running and its file in use.
    TerminateProcess(process.Get(), 0);
}

TEST_F(PatchWindow, ALackOfRoomNamesTheDrive)
{
    PublishStalledPatch();
    // One KiB is too little for the release. The player sees a notice that names the drive, and
    // the outcome is Ended, not Failed.
    machine_.free_space = kKiB;
    EXPECT_EQ(Show([](const Screen&) {
                  const Screen notice(L"qel_pane_patch_drivelack");
                  EXPECT_EQ(notice.TextOf(L"txt_drive_name_0"), L"Drive C:");
                  notice.Press(VK_RETURN);
              }).GetKind(),
              Outcome::Kind::Ended);
}

TEST_F(PatchWindow, ARefusedStartLeavesTheOtherJobAloneAndClosesAHiddenWindow)
{
    patch_.download_locations = sandbox::PublishRelease(L"/patch", content_).url;
    // With this lease held the patch can't start. Its refusal must neither release nor cancel the
    // lease, so the active job is still Install once the window has closed.
    JobLease job = TakeJob(JobKind::Install);
    ASSERT_TRUE(job);
    const Outcome busy = Show([](const Screen& window) {
        EXPECT_EQ(window.TextOf(L"txt_headermsg"), LoadString(Text::PatchBusy));
        window.Press(VK_RETURN);
        window.Click(L"btn_close_2");
    });
    ASSERT_TRUE(busy.IsFailed());
    EXPECT_EQ(busy.Why().result, ErrorResult::JobNotStarted);
    EXPECT_EQ(GetActiveJobKind(), JobKind::Install);
    EXPECT_FALSE(IsJobCancelled());
    // Released before the second half, where the patch has to be refused for its empty download
    // address and not for a busy job.
    job.Release();

    struct Attached final : CompanionLink
    {
        bool IsConnected() const override { return true; }
    };
    // Static, so that the address given to SetCompanionLink stays valid after the test's body has
    // ended.
    static Attached companion;
    SetCompanionLink(&companion);
    patch_.download_locations.clear();
    // Called without a player: with the companion connected the window is hidden, so nobody could
    // close it, and ShowPatch has to return by itself.
    const Outcome refused = ShowPatch();
    ASSERT_TRUE(refused.IsFailed());
    EXPECT_EQ(refused.Why().result, ErrorResult::BadParameter);
}

TEST_F(PatchWindow, WithTheCompanionAppTheWindowStaysHiddenAndReportsToIt)
{
    // A local class can't use the function's automatic variables, so the list is static for
    // Recorder to reach it.
    static std::vector<std::string_view> commands;
    struct Recorder final : CompanionLink
    {
        bool IsConnected() const override { return true; }
        void RegisterWorker(HANDLE) override { commands.push_back("register"); }
        void UnregisterWorker(HANDLE) override { commands.push_back("unregister"); }
        // Keeps the handle that ReportPatchProgress checks. IsWindow is false for null, so a
        // report that came before the registration would fail the test.
        bool RegisterFrame(HWND window) override { return (frame = window) != nullptr; }
        bool ReportPatchProgress(const JobProgress&) override
        {
            EXPECT_TRUE(IsWindow(frame) && !IsWindowVisible(frame));
            commands.push_back("progress");
            return true;
        }
        HWND frame = nullptr;
    };
    static Recorder companion;
    SetCompanionLink(&companion);

    patch_.download_locations = sandbox::PublishRelease(L"/patch", content_).url;
    EXPECT_EQ(ShowPatch().GetKind(), Outcome::Kind::Done);
    // Progress is reported an unknown number of times. Folding equal neighbours leaves just the
    // order: a report after "unregister" would still show up as a fourth entry.
    commands.erase(std::ranges::unique(commands).begin(), commands.end());
    EXPECT_THAT(commands, testing::ElementsAre("register", "progress", "unregister"));
}

// Show runs a manager's whole install in the main frame and offers the launch at the end. Tests
// that need the window's own answer call CMainFrame().ShowInstall with a ScriptedInstall instead.
class InstallWindow : public WindowsTest
{
protected:
    void Show(InstallManager& manager, const std::function<void(const Screen&)>& player)
    {
        PlayBeside([&] { manager.RunInstall({}, InstallFrameMode::Main, LaunchOffer::Always); },
                   [&] { player(Screen(kMainPane)); });
    }

    // A member, so that it outlives the managers and scripted installs that the tests create with
    // it.
    SkinnedPrompts prompts_;
};

TEST_F(InstallWindow, ACancelEndsAStalledDownload)
{
    const auto manager = PrepareStalledInstall(prompts_);
    Show(*manager, [](const Screen& window) {
        AwaitStall();
        window.Click(L"btn_cancel");
        Screen(kBox).Click(L"btn_black_yes");
    });
    EXPECT_FALSE(manager->Succeeded() || manager->LaunchAccepted());
    EXPECT_EQ(GetActiveJobKind(), JobKind::None);
}

TEST_F(InstallWindow, AFinishedInstallWaitsForThePlayer)
{
    const auto manager = PrepareStalledInstall(prompts_);
    Show(*manager, [](const Screen& window) {
        // The stall holds the install here, so the downloading text is sure to be seen before the
        // fault is lifted. Once finished, the window stays open until btn_start is clicked, and
        // that click is what accepts the launch.
        window.AwaitText(L"txt_headermsg", LoadString(Text::InstallDownloading));
        sandbox::ClearFaults();
        window.AwaitText(L"txt_completemsg", LoadString(Text::GameInstalled));
        OnWindowThread([&] { SaveScreenshot(window.Frame(), L"install_play"); });
        window.Click(L"btn_start");
    });
    EXPECT_TRUE(manager->Succeeded() && manager->LaunchAccepted());
    EXPECT_TRUE(Contents(folder_ + L"\\large.pak") == content_.at(L"large.pak"));
}

TEST_F(InstallWindow, AFailureStartsNoGameWithEnterHeldOrBehindTheQuestion)
{
    // The first round presses Enter while the install runs and holds it through the failure; the
    // second has the cancel question open when the failure comes. Both must answer Cancel, yet
    // count neither as an accepted launch nor as the player's own cancelling.
    for (const bool enter_held : {true, false})
    {
        ScriptedInstall install(game_, &prompts_);
        const auto fail = [&] { install.Fail({.result = ErrorResult::WriteFile, .stage = Stage::Downloading}); };
        const auto player = [&] {
            const Screen window(kMainPane);
            if (!enter_held)
                return FailBehindTheQuestion(window, fail);
            window.Press(VK_RETURN);
            fail();
            HoldEnter(window);
        };
        EXPECT_EQ(Play([&] { return CMainFrame().ShowInstall(install, {}); }, player), Answer::Cancel);
        EXPECT_FALSE(install.LaunchAccepted() || install.WasCancelled());
    }
}

TEST_F(InstallWindow, AsksThePlayerWhatTheWorkerWaitsFor)
{
    ScriptedInstall install(game_, &prompts_);
    std::optional<bool> answer;
    Thread worker;
    const auto player = [&] {
        const Screen window(kMainPane);
        // AskThroughWindow blocks until the box is answered, so it needs a thread other than the
        // player's. The answer is read only after Wait has seen that thread end, so it needs no
        // lock.
        ASSERT_TRUE(worker.Start([&] { answer = install.AskThroughWindow(L"Resume it?"); }));
        const Screen question(kBox);
        question.Click(L"btn_yes");
        EXPECT_TRUE(worker.Wait(kPatience));
        // The scripted install doesn't end by itself. The failure brings up the box whose button
        // lets the window close, hence the Cancel below.
        install.Fail({.result = ErrorResult::WriteFile, .stage = Stage::Downloading});
        Screen(kBox).Click(L"btn_redirection_page");
    };
    EXPECT_EQ(Play([&] { return CMainFrame().ShowInstall(install, {}); }, player), Answer::Cancel);
    EXPECT_EQ(answer, true);
}

TEST_F(InstallWindow, ShowsBeforeItsPageIsSettledAndThenTakesTheSizeOfWhatItShows)
{
    // A placement service that answers only once the player has seen the window, with a page that can't be had.
    const auto answer = std::make_shared<Event>();
    PanelPage page{L"", {900, 520}};
    // The callback holds its own reference to the event, which therefore stays valid even if the
    // call outlasts this test.
    page.settle = [answer] {
        answer->Wait();
        return PanelPage{sandbox::kDeadUrl + L"/panel.html", {800, 450}};
    };
    const auto size_of = [](HWND frame) {
        RECT rect{};
        GetWindowRect(frame, &rect);
        return Rect::From(rect).Extent();
    };

    ScriptedInstall install(game_, &prompts_);
    const auto player = [&] {
        const Screen window(kMainPane);
        // 900x520 plus the frame's 6 and 116 gives 906x636. After the service has answered, the
        // window must take neither this size nor 806x566 for the answered 800x450: that page can't
        // be loaded, so the artwork's 684x369 counts and gives 690x485.
        EXPECT_EQ(size_of(window.Frame()), (Size{906, 636})) << "the size of the page as it was given";
        answer->Set();
        EXPECT_TRUE(Await([&] { return size_of(window.Frame()) == Size{690, 485}; })) << "that of our own artwork";
        install.Fail({.result = ErrorResult::WriteFile, .stage = Stage::Downloading});
        Screen(kBox).Click(L"btn_redirection_page");
    };
    EXPECT_EQ(Play([&] { return CMainFrame().ShowInstall(install, page); }, player), Answer::Cancel);
    // Changes nothing after a normal run. If the player stopped before its own Set, this frees a
    // settle call that is still waiting.
    answer->Set();
}

TEST_F(InstallWindow, AClickOnTheBalloonStartsTheGame)
{
    ScriptedInstall install(game_, &prompts_);
    // Set before the window opens, so the window has to show the finished state without having
    // seen the download.
    install.SetPhase(InstallPhase::Completed);
    Show(install, [](const Screen& window) {
        window.AwaitText(L"txt_completemsg", LoadString(Text::GameInstalled));
        // Posts what the tray icon sends when its balloon is clicked, with the event in lParam, so
        // no real notification has to be hit.
        PostMessageW(window.Frame(), TrayNotifyManager::kCallbackMessage, 0, NIN_BALLOONUSERCLICK);
    });
    EXPECT_TRUE(install.LaunchAccepted());
}

TEST_F(InstallWindow, ClosingAFinishedInstallOffersTheGame)
{
    for (const auto& [button, starts] : {std::pair(L"btn_game_start", true), std::pair(L"btn_game_close", false)})
    {
        ScriptedInstall install(game_, &prompts_);
        Show(install, [&](const Screen& window) {
            // In this phase closing must do nothing. Settle gives the window time to handle the
            // request, so that a missing box means it was ignored and not merely late.
            install.SetPhase(InstallPhase::CompanionApp);
            window.CloseBySystem();
            window.Settle();
            EXPECT_TRUE(IsWindow(window.Frame()) && !FindFrame(kBox)) << "the companion's install can't be cancelled";

            install.SetPhase(InstallPhase::Completed);
            window.AwaitText(L"txt_completemsg", LoadString(Text::GameInstalled));
            window.Click(L"btn_close");
            const Screen first(kBox);
            // Escape takes the question back without closing the window, so the next click on
            // btn_close has to ask again. Waiting for the first box to go keeps the second lookup
            // from finding it.
            first.Press(VK_ESCAPE);
            first.AwaitClosed();

            window.Click(L"btn_close");
            Screen(kBox).Click(button);
        });
        EXPECT_EQ(install.LaunchAccepted(), starts);
    }
}

} // namespace
} // namespace qel::test
