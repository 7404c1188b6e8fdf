/*
 * Runs whole installs through InstallManager against a sandboxed server, registry and set of
 * folders, then checks the outcome, the reported error and what is left on disk. A test publishes
 * a release or makes a package and adjusts info_ and params_ first, because Prepare hands both to
 * a new manager. Run then blocks while a mocked window polls that manager, shows its prompts and
 * answers its questions for the worker. The test at the end needs no install and feeds text
 * straight to the resource list's parser.
 */
#include "engine/install/install_fixture.h"

#include "engine/facade/job_facades.h"
#include "engine/install/resource_list.h"
#include "foundation/files/file.h"
#include "foundation/files/folders.h"
#include "foundation/registry/registry.h"
#include "games/custom_scheme.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/release.h"
#include "support/sandbox.h"
#include "support/wait.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Return;

/// What the install's outcome tells the player.
ErrorCode ReportedError(const InstallManager& manager)
{
    // A cancelled install isn't a failed one, so None stands for a success or a cancel; what
    // RunInstall returned tells the two apart.
    const Outcome outcome = manager.GetOutcome();
    return outcome.IsFailed() ? outcome.Why().code : ErrorCode::None;
}

// A cancel isn't covered: it leaves the phase at Installing or Prerequisites, so a window waiting
// on this alone would run into its time limit. Tests that cancel from the window therefore give
// ShowInstall an action of their own.
bool HasEnded(const InstallManager& manager)
{
    const InstallPhase phase = manager.Phase();
    return phase == InstallPhase::Completed || phase == InstallPhase::GaveUp || phase == InstallPhase::Failed;
}

class Manager : public InstallTest
{
protected:
    Manager()
    {
        sandbox::PointSettingsHere();
        params_.install_folder.clear();
        params_.shared_root_folder = shared_;
        ON_CALL(prompts_, ShowStipulation).WillByDefault(Return(TermsAnswer::Accepted));
        // Stands in for the window: it holds RunInstall's thread until the job has ended and
        // serves the worker's prompts meanwhile. An EXPECT_CALL on ShowInstall without an action
        // still runs this one.
        ON_CALL(prompts_, ShowInstall).WillByDefault([this](InstallManager& manager, const InstallFrame&) {
            EXPECT_TRUE(WaitUntil([&] { return AnswerQuestions(manager) && HasEnded(manager); }));
        });
    }

    // Uses info_ and params_ as they stand now, so tests change them beforehand. Null prompts give
    // an install without a window. A failure here is only recorded, and Install still goes on to
    // Run.
    void Prepare(InstallPromptInterface* prompts)
    {
        // Set here and not in the constructor, so that the address survives a test that assigns
        // info_ anew.
        info_.setup_file_url = params_.download_locations;
        // The new manager is made while the one of an earlier install still exists; manager_ lets
        // go of that one before Init.
        manager_ = InstallManager::Create(CGame(info_), params_, prompts);
        EXPECT_TRUE(manager_->Init() && manager_->Prepare());
    }

    /// As the window does while it polls; true, for a wait's condition.
    bool AnswerQuestions(InstallManager& manager)
    {
        if (const std::optional<std::wstring> question = manager.TakeQuestion())
            manager.AnswerQuestion(prompts_.Confirm(*question));
        // The worker settles some steps, such as the folders, through the window's thread, so a
        // poll that left this out would keep it waiting.
        manager.ShowWhatWaits();
        return true;
    }

    bool Run() { return manager_->RunInstall(L"panel.png", InstallFrameMode::Main, LaunchOffer::IfGameAsks); }

    bool Install()
    {
        Prepare(&prompts_);
        return Run();
    }

    // Looks for the game's root key, which a failed or cancelled install must not leave behind.
    bool IsRegistered() const { return RegKeyExistsByPath(info_.registry_root_key); }

    const std::wstring shared_ = temp_ / L"shared";
    CQELGameInfo info_ = DescribeGame(kGameCode, folder_);
    testing::NiceMock<MockPrompts> prompts_;
    // Declared after prompts_ and so destroyed before it, because the manager was given a pointer
    // to them.
    std::shared_ptr<InstallManager> manager_;
};

TEST_F(Manager, AWebInstallGoesWhereThePlayerSaysAndIsRecorded)
{
    Publish(L"game.zip");
    info_.flags = ToNumber(GameFlag::GetUserInstallPath) | ToNumber(GameFlag::ExecuteAfterLocalInstall);
    // Differs from folder_, so that the root path checked below can only come from the player's
    // choice.
    info_.default_install_root_path = temp_ / L"default";
    info_.reinstall_version = 5;
    EXPECT_CALL(prompts_, ShowSetupPath).WillOnce([&](SetupState& state) {
        EXPECT_TRUE(WaitUntil([&] { return state.TakeSizes(); })); // as the window takes them
        EXPECT_EQ(state.download_size, Contents(www_ + L"\\game.zip").size());
        EXPECT_EQ(state.required_size, 3'267'012u);
        state.install_path = folder_;
        state.download_path = temp_ / L"chosen";
        state.download_changed = true;
        return true;
    });
    EXPECT_CALL(prompts_, ShowInstall(testing::_, testing::Field(&InstallFrame::panel_address, L"panel.png")));

    EXPECT_TRUE(Install());
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(manager_->Game().GetRootPath(), folder_);
    EXPECT_FALSE(manager_->Game().IsReinstallNeeded());
    // ExecuteAfterLocalInstall doesn't count for a web install; with the same flag, the package
    // test further down does get its launch offered.
    EXPECT_FALSE(manager_->LaunchOffered());
    // The chosen download folder has to be remembered in the registry and also used, which is why
    // downloads_ must not exist.
    EXPECT_EQ(RegQueryValueByFullPath(MakeDownloadLibraryValuePath(L"Zorun")).Text(), temp_ / L"chosen");
    EXPECT_FALSE(Exists(downloads_));
    // The manager is still alive here, so the run itself must have given the engine back.
    EXPECT_EQ(GetActiveJobKind(), JobKind::None);
    EXPECT_EQ(ReportedError(*manager_), ErrorCode::None);
}

TEST_F(Manager, OnlyAnInstallWithAWindowHasAWorkerForTheCompanion)
{
    // Static, since a local struct's methods can't use the test's automatic variables, and since
    // the link set below isn't taken back in this test and has to outlive it.
    static std::vector<std::string_view> commands;
    struct WorkerRecorder final : CompanionLink
    {
        bool IsConnected() const override { return true; }
        void RegisterWorker(HANDLE) override { commands.push_back("register"); }
        void UnregisterWorker(HANDLE) override { commands.push_back("unregister"); }
    };
    static WorkerRecorder recorder;
    Publish(L"game.cab");
    // Null prompts mean no window, so neither command may be sent although the link says that it
    // is connected.
    Prepare(nullptr);
    SetCompanionLink(&recorder);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(IsInstalled());
    EXPECT_THAT(commands, IsEmpty());

    // Installs the same game again, now with prompts. One pair in this order shows that the worker
    // isn't left registered.
    EXPECT_TRUE(Install());
    EXPECT_THAT(commands, ElementsAre("register", "unregister"));

    // Create answers a type of None with null. It is called directly because Prepare would use the
    // pointer at once.
    params_.install_type = InstallType::None;
    EXPECT_EQ(InstallManager::Create(CGame(info_), params_, nullptr), nullptr);
}

TEST_F(Manager, TheCompanionAppFollowsAGameThatAsksForIt)
{
    // Has to exist before the install starts, so that it records the shell requests instead of
    // letting them run.
    const FakeMachine machine;
    Publish(L"game.zip");
    info_.flags = ToNumber(GameFlag::InstallZorunVint);

    EXPECT_TRUE(Install());
    EXPECT_THAT(
        machine.ShellRequests(),
        ElementsAre(testing::Field(&ShellRequest::parameters, L"-mode:install -game:65538:0 -locale:KR -stealth")));
    EXPECT_FALSE(manager_->CompanionInstalled()) << "the shell only pretended to start its install";
}

TEST_F(Manager, ACancelIsNeverLostAndIsNoError)
{
    Publish(L"game.zip");
    Put(folder_ + L"\\save.dat", "precious");
    Prepare(nullptr);
    // The cancel comes before Run, which has to remember it and end without touching the saved
    // game.
    manager_->Cancel();
    EXPECT_FALSE(Run());
    EXPECT_TRUE(Exists(folder_ + L"\\save.dat"));

    // Only GET stalls, so other requests for the archive are still answered. The download then
    // stands still after 600,000 bytes, and the cancel is sure to fall in its middle.
    sandbox::Inject(L"/www/game.zip", L"stall", {{L"after", 600'000}, {L"method", L"GET"}});
    EXPECT_CALL(prompts_, ShowInstall).WillOnce([](InstallManager& manager, const InstallFrame&) {
        EXPECT_TRUE(WaitUntil([&] {
            manager.ShowWhatWaits(); // the folders, which the worker settles through the window
            return manager.GetProgress().done_bytes > 0;
        }));
        EXPECT_EQ(manager.GetProgress().stage, Stage::Downloading);
        EXPECT_THAT(manager.GetProgress().percent, testing::AllOf(testing::Gt(0u), testing::Lt(70u)));
        EXPECT_TRUE(manager.Cancel());
    });
    EXPECT_FALSE(Install());
    // A cancel leaves the phase where it was instead of moving it to Failed.
    EXPECT_EQ(manager_->Phase(), InstallPhase::Installing);

    info_.thirdparty_install_text = L"Passive(" + url_ + L"/slow.exe);";
    sandbox::Inject(L"/www/slow.exe", L"silence");
    // The stall on game.zip still holds, but prerequisites come first, so the run gets as far as
    // slow.exe and waits there. This expectation is newer than the spent one above and is matched
    // before it.
    EXPECT_CALL(prompts_, ShowInstall).WillOnce([this](InstallManager& manager, const InstallFrame&) {
        EXPECT_TRUE(
            WaitUntil([&] { return AnswerQuestions(manager) && !sandbox::Requests(L"/www/slow.exe").empty(); }));
        manager.Cancel();
    });
    EXPECT_FALSE(Install());
    EXPECT_EQ(manager_->Phase(), InstallPhase::Prerequisites);
    EXPECT_EQ(ReportedError(*manager_), ErrorCode::None);
    EXPECT_FALSE(IsRegistered());
}

TEST_F(Manager, TheWindowShowsAtOnceWhileTheListServerIsSilentAndACancelEndsTheWait)
{
    // A limit that the player notices, far below the time that a silent server takes to give up.
    constexpr auto kAtOnce = 5s;
    using Clock = std::chrono::steady_clock;

    Publish(L"game.zip");
    info_.flags = ToNumber(GameFlag::GetUserInstallPath);
    Put(downloads_ + L"\\4242\\install\\202001010000\\game.z01", "of an older release, or of this one");
    Clock::time_point confirmed;
    EXPECT_CALL(prompts_, ShowSetupPath).WillOnce([&](SetupState& state) {
        state.install_path = folder_;
        // Silenced only now, so that the steps before the player's confirmation still reach the
        // server and the time is measured from that confirmation.
        sandbox::Inject(L"/www/*", L"silence");
        confirmed = Clock::now();
        return true;
    });
    Clock::time_point cancelled;
    EXPECT_CALL(prompts_, ShowInstall).WillOnce([&](InstallManager& manager, const InstallFrame&) {
        EXPECT_LT(Clock::now() - confirmed, kAtOnce);
        // Waits until the list is really asked for, so that the cancel interrupts a pending
        // request and doesn't merely precede it.
        EXPECT_TRUE(WaitUntil([] { return !sandbox::Requests(L"/www/game.nfo").empty(); }));
        cancelled = Clock::now();
        manager.Cancel();
    });

    EXPECT_FALSE(Install());
    EXPECT_LT(Clock::now() - cancelled, kAtOnce);
    EXPECT_TRUE(Exists(downloads_ + L"\\4242\\install\\202001010000\\game.z01"));
    EXPECT_EQ(ReportedError(*manager_), ErrorCode::None);
}

TEST_F(Manager, AnEarlierDownloadOfThisReleaseIsTakenUpOrDeletedAsThePlayerSays)
{
    Publish(L"game.zip");
    // The download's folder is named after the list's time in UTC, cut to the minute: 1646471250
    // falls at 09:07:30, so the name ends in 0907. That makes "earlier" a leftover of this release
    // and "older" one of another.
    sandbox::SetLastModified(L"/www/game.nfo", 1646471250);
    // The pattern matches game.zip but not game.nfo, so the release can still be dated while its
    // download fails at once.
    const auto end_each_job_at_once = [] { sandbox::Inject(L"/www/game.z*", L"status", {{L"status", 404}}); };
    end_each_job_at_once(); // and leave its folder as it is
    const std::wstring earlier = downloads_ + L"\\4242\\install\\202203050907\\notes.txt";
    const std::wstring older = downloads_ + L"\\4242\\install\\202001010000\\notes.txt";
    // Exactly two questions may come: from the second install, which keeps the files, and from the
    // fourth, which deletes them. The first finds only another release's folder, the third gets no
    // date, and the last never passes its question to Confirm. A third call would fail the test.
    EXPECT_CALL(prompts_, Confirm(LoadString(Text::ResumeDownloadQuestion)))
        .WillOnce(Return(true))
        .WillOnce(Return(false));

    Put(older, "of an older release: nobody is asked");
    EXPECT_FALSE(Install());
    Put(earlier, "half of it");
    EXPECT_FALSE(Install());
    EXPECT_TRUE(Exists(earlier));

    // A server that refuses to date the release asks nobody, and deletes nothing.
    sandbox::Inject(L"/www/game.nfo", L"status");
    EXPECT_FALSE(Install());
    EXPECT_TRUE(Exists(earlier));
    sandbox::ClearFaults();
    // ClearFaults took away the 404 too, and without it the download would go through.
    end_each_job_at_once();

    EXPECT_FALSE(Install());
    EXPECT_FALSE(Exists(earlier));

    // Nor is a cancel while the question waits an answer.
    Put(earlier, "half of it");
    EXPECT_CALL(prompts_, ShowInstall).WillOnce([](InstallManager& manager, const InstallFrame&) {
        EXPECT_TRUE(WaitUntil([&] {
            manager.ShowWhatWaits();
            // Takes the question but never calls AnswerQuestion, so the cancel arrives while the
            // answer is still owed.
            return manager.TakeQuestion().has_value();
        }));
        manager.Cancel();
    });
    EXPECT_FALSE(Install());
    EXPECT_TRUE(Exists(earlier));
}

TEST_F(Manager, AnotherJobIsLeftAlone)
{
    Publish(L"game.zip");
    // Holds the engine until the test ends. Prepare still succeeds; it is the run that is refused.
    JobLease job = TakeJob(JobKind::Patch);
    ASSERT_TRUE(job);
    EXPECT_FALSE(Install());
    EXPECT_EQ(manager_->LastError().result, ErrorResult::JobNotStarted);

    // The refused manager doesn't own the active job, so its cancel must not reach the patch.
    manager_->Cancel();
    EXPECT_EQ(GetActiveJobKind(), JobKind::Patch);
    EXPECT_FALSE(IsJobCancelled());
}

TEST_F(Manager, EachFailureIsReportedAsWhatItIsAndLeavesNoRecords)
{
    // Each entry spoils one thing and names the exact result and the broader code that the player
    // is told. One result can be told in two ways: ChecksumMismatch becomes Download for a web
    // archive but DamagedPackage for a package.
    const struct
    {
        std::function<void()> spoil;
        ErrorResult code;
        ErrorCode reported;
    } failures[] = {
        {[&] { FlipByte(www_ + L"\\game.zip", 100); }, ErrorResult::ChecksumMismatch, ErrorCode::Download},
        {[&] { info_.thirdparty_install_text = L"Active(x);"; }, ErrorResult::UnknownPrerequisiteType,
         ErrorCode::Prerequisite},
        {[&] { info_.executable_file_name = L"Other.exe"; }, ErrorResult::NotInstalled, ErrorCode::InstallIncomplete},
        {[&] { info_.flags = ToNumber(GameFlag::UseQelUninstall); }, ErrorResult::CopyLauncherFiles,
         ErrorCode::Install},
        {[&] { MakeSetup(InstallType::WebVariant); }, ErrorResult::ExtractResource, ErrorCode::Install},
        {[&] {
             MakeSetup(InstallType::LocalPackage);
             FlipByte(params_.setup_package_path, -100);
         },
         ErrorResult::ChecksumMismatch, ErrorCode::DamagedPackage},
    };
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(&failure - failures);
        info_ = DescribeGame(kGameCode, folder_);
        Publish(L"game.zip");
        // Comes after both lines above: assigning info_ would undo the entries that change it, and
        // game.zip has to exist before a byte of it is flipped.
        failure.spoil();

        EXPECT_FALSE(Install());
        EXPECT_EQ(manager_->Phase(), InstallPhase::Failed);
        EXPECT_EQ(manager_->LastError().result, failure.code);
        EXPECT_EQ(ReportedError(*manager_), failure.reported);
        EXPECT_FALSE(IsRegistered());
    }

    // A full disk outranks the code of the step that met it: Install goes in and DiskFull comes
    // out.
    const Failure disk_full{.detail = ERROR_DISK_FULL, .result = ErrorResult::NotInstalled};
    EXPECT_EQ(AsReported(disk_full, ErrorCode::Install, true).code, ErrorCode::DiskFull);
}

TEST_F(Manager, AGamesOwnFileOfAModulesNameIsNeverReplacedByTheLaunchers)
{
    const std::string module = Contents(BuildFile(L"bin\\QELResource.dll"));
    PutTree(shared_ + L"\\QEL",
            {{L"QEL.exe", module}, {L"QELDll.dll", module}, {L"QELResource.dll", module}, {L"4242.dat", "?"}});
    // Added before Publish, so that the released game carries a file of the same name as the
    // launcher's.
    tree_[L"QELDll.dll"] = "the game's own library";
    Publish(L"game.zip");
    info_.flags = ToNumber(GameFlag::UseQelUninstall);

    EXPECT_FALSE(Install());
    EXPECT_EQ(manager_->LastError().result, ErrorResult::CopyLauncherFiles);
    EXPECT_EQ(static_cast<DWORD>(manager_->LastError().detail), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // A failed install may take away what it unpacked, but never puts the launcher's library in the game's place.
    EXPECT_THAT(Exists(folder_ + L"\\QELDll.dll") ? Contents(folder_ + L"\\QELDll.dll") : "the game's own library",
                testing::Eq("the game's own library"));
}

TEST_F(Manager, AGameThatIsNotThereAfterwardsKeepsTheDetailOfAnEarlierTrouble)
{
    // The launcher's files can't be made, which a game in its package can do without.
    Put(launcher_ + L"\\part.dll", "library");
    Put(shared_ + L"\\QEL", "in the way");
    MakeSetup(InstallType::LocalPackage);
    info_.executable_file_name = L"Other.exe";

    EXPECT_FALSE(Install());
    EXPECT_EQ(manager_->LastError().result, ErrorResult::NotInstalled);
    // Nonzero shows that NotInstalled carries the detail of the folder that couldn't be made.
    EXPECT_NE(manager_->LastError().detail, 0u);
}

TEST_F(Manager, APackageBringsTheLauncherThatWillUninstallItsGame)
{
    const Tree launcher{
        {L"QEL.exe", "host"}, {L"QELDll.dll", "library"}, {L"QELResource.dll", "texts"}, {L"4242.dat", "?"}};
    PutTree(launcher_, launcher);
    MakeSetup(InstallType::LocalPackage, {{L"firewall_names", JsonObject{{L"QEL.exe", L"Launcher"}}}});
    info_.flags = ToNumber(GameFlag::UseQelUninstall) | ToNumber(GameFlag::ExecuteAfterLocalInstall);
    // Added only after the package was made, so the game's own tree in it lacks these files.
    // IsInstalled goes by tree_, so from here on it expects them in the game's folder as well.
    tree_.insert(launcher.begin(), launcher.end());

    EXPECT_TRUE(Install());
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(ReadTree(shared_ + L"\\QEL"), launcher);
    EXPECT_EQ(GetSharedRootFolder(L"Zorun"), shared_);
    EXPECT_TRUE(RegKeyExistsByPath(*manager_->Game().UninstallEntryKey()));
    EXPECT_TRUE(CCustomScheme().IsRegistered());
    EXPECT_TRUE(manager_->LaunchOffered());
}

TEST_F(Manager, TheLauncherGetsItsWebViewPackBeforeTheGameIsInstalled)
{
    const std::wstring url = sandbox::PublishRelease(L"/pack", {{L"view.dll", "view"}}).url;
    // Both widths are published, so the test holds whichever one the launcher asks for.
    for (const int bits : {32, 64})
        sandbox::Call("publish_webview_pack",
                      {{L"bits", bits}, {L"url", url}, {L"name", L"view.dll"}, {L"content", sandbox::Blob("view")}});
    Put(launcher_ + L"\\QEL.exe", "host");
    MakeSetup(InstallType::LocalPackage);

    EXPECT_TRUE(Install());
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(Contents(shared_ + L"\\QEL\\view.dll"), "view");
}

TEST_F(Manager, ALauncherFileMayStayOnlyWhenItIsAsGoodAsThePackagedOne)
{
    const std::string versioned = Contents(BuildFile(L"bin\\QELResource.dll"));
    const std::wstring installed = shared_ + L"\\QEL\\part.dll";
    // With code 0 only the launcher is installed, so the result speaks for part.dll alone and
    // folder_ must never appear.
    params_.game_code = info_.game_code = 0;
    const auto install = [&](const std::string& packaged) {
        Put(launcher_ + L"\\part.dll", packaged);
        MakeSetup(InstallType::LocalPackage);
        return Install();
    };

    // It can't be made at all: a file has its folder's name.
    Put(shared_ + L"\\QEL", "in the way");
    EXPECT_FALSE(install("no version"));
    // The blocking file has to go before a folder of the same name can be made.
    DeleteFileW((shared_ + L"\\QEL").c_str());

    // A file with a version beats a packaged one without, so it stays and the install still
    // succeeds.
    Put(installed, versioned);
    EXPECT_TRUE(install("no version"));
    EXPECT_TRUE(Contents(installed) == versioned);

    Put(installed, "no version");
    // While it is held open the file can't be replaced, so the result depends on whether it may
    // stay. It may when neither file has a version; when the packaged one has a version, the
    // install fails.
    File in_use = File::Open(installed, File::Mode::Read);
    EXPECT_TRUE(install("no version either"));
    EXPECT_FALSE(install(versioned));
    EXPECT_EQ(manager_->LastError().result, ErrorResult::ExtractResource);

    in_use.Close();
    EXPECT_TRUE(install(versioned));
    EXPECT_TRUE(Contents(installed) == versioned);
    EXPECT_FALSE(Exists(folder_));
}

TEST(ResourceList, CountsOnlyFieldsThatAreNotEmpty)
{
    // Tabs separate the fields and empty ones are skipped, so the double tab after 1001 still
    // makes "a.exe" the file name. The trailing blank of "My game " is trimmed, the blank line
    // gives no entry, and a fifth field after a 0 does no harm.
    const auto entries = ParseResourceList(L"1001\t\ta.exe\t$Windows$\\a.exe\t1\tMy game \r\n\r\n1002\tb\tc\t0\textra");
    ASSERT_EQ(entries.value().size(), 2u);
    EXPECT_EQ(entries->front().file_name, L"a.exe");
    EXPECT_EQ(entries->front().firewall_name, L"My game");
    EXPECT_EQ(entries->back().resource, 1002);

    // Refused in turn: a line of blanks; three fields once the empty one is skipped; a 1 without
    // the name it calls for; a path of MAX_PATH characters; a name ending in a dot; a name that
    // climbs out of its folder; and two entries with the same name or the same target. Case
    // doesn't make a difference there, not even beyond ASCII, as the last pair shows.
    for (const std::wstring& line : std::vector<std::wstring>{
             L" \t", L"1\ta\t\t0", L"1\ta\tb\t1", L"1\ta\t" + std::wstring(MAX_PATH, L'b') + L"\t0", L"1\ta.exe.\tb\t0",
             L"1\t..\\a\tb\t0", L"1\tQEL.exe\tb\t0\n2\tqel.EXE\tc\t0",
             L"1\ta\t$Windows$\\\u00C4\t0\n2\tb\t$WINDOWS$\\\u00E4\t0"})
        EXPECT_FALSE(ParseResourceList(line)) << line;
}

} // namespace
} // namespace qel::test
