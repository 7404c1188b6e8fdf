#include "app/flows/install_flow.h"
#include "app/flows/launch_flow.h"
#include "app/flows/patch_flow.h"
#include "app/flows/setup_flow.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/registry/registry.h"
#include "foundation/text/format.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "support/environment.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/sandbox.h"
#include "support/setup_program.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr uint32_t kCode = 150'004;
const std::wstring kGameKey = L"HKLM\\Software\\Zorun\\Flowing";

/// A player, and the windows that they see. Notes a line for each window and for each question that is put to them,
/// and says in each window whether a request to the publisher's files had been made before it.
class ScriptedRun final : public InstallPromptInterface,
                          public SpecWarningPromptInterface,
                          public LoginPromptInterface,
                          public RecoverPromptInterface,
                          public RunFramesInterface
{
public:
    std::vector<Answer> box_answers;
    bool chooses_folder = true;
    std::wstring folder;
    Outcome patch_ended = Outcome::Ended();
    bool notes_requests = false;

    /// The install's windows lift the publisher's silence once they are up, and say what had come before them.
    bool lifts_silence = false;

    /// The install window stays until the install has ended, and tells its failure.
    bool lets_install_end = false;

    std::vector<std::wstring> seen;

    RunPrompts Prompts() { return {*this, *this, *this, *this, *this}; }

    Answer ShowMessageBox(const std::wstring& html, Buttons, Look) override { return Box(html); }
    bool ShowSystemBox(const std::wstring& text, const std::wstring&, SystemBox) override
    {
        return Box(text) == Answer::Confirm;
    }

    TermsAnswer ShowStipulation(const std::wstring&) override
    {
        Window(L"terms");
        return TermsAnswer::Accepted;
    }
    /// Takes the sizes when they come, as the window does.
    bool ShowSetupPath(SetupState& state) override
    {
        Window(lifts_silence && state.sizes_settled ? L"folders after the sizes" : L"folders");
        if (lifts_silence)
            sandbox::ClearFaults();
        EXPECT_TRUE(WaitUntil([&] { return state.TakeSizes(); }));
        state.install_path = folder;
        return chooses_folder;
    }
    void ShowHddLack(const SetupState&) override { Window(L"disk lack"); }
    bool Confirm(const std::wstring& question) override { return Box(question) == Answer::Confirm; }
    void ShowInstall(InstallManager& manager, const InstallFrame& frame) override
    {
        ShowInstall(manager, frame, PanelPage{});
    }

    /// Closes the window at once, which cancels the install, unless the player lets the install end.
    void ShowInstall(InstallManager& manager, const InstallFrame&, const PanelPage&) override
    {
        // The worker settles folders that no window showed once the sizes have come; it hasn't while the server is
        // silent.
        const bool settled = !manager.Params().install_folder.empty();
        Window(lifts_silence && settled ? L"install after the folders" : L"install");
        if (lifts_silence)
            sandbox::ClearFaults();
        if (!lets_install_end)
            return static_cast<void>(manager.Cancel());

        EXPECT_TRUE(WaitUntil([&] {
            manager.ShowWhatWaits();
            const InstallPhase phase = manager.Phase();
            return phase == InstallPhase::Completed || phase == InstallPhase::GaveUp || phase == InstallPhase::Failed;
        }));
        if (const Outcome outcome = manager.GetOutcome(); outcome.IsFailed())
        {
            seen.push_back(L"told " + std::to_wstring(static_cast<int32_t>(outcome.Why().code)));
            manager.RecordTold(outcome.Why());
        }
    }

    bool ContinueDespite(const SpecWarning&) override { return true; }

    void ShowMessage(const std::wstring& html) override { Box(html); }
    void ShowExecutionTokenErrorAlert() override { Window(L"token alert"); }
    void ShowOtpAlert(const LoginContext&) override { Window(L"otp alert"); }
    void ShowGameRestrictionAlert(const LoginContext&, const std::wstring&, GameRestrictionKind) override
    {
        Window(L"restriction alert");
    }
    VopassAnswer ShowVopass(const LoginContext&, const std::wstring&) override { return std::optional<std::wstring>(); }
    NoticeChoice ShowVopassComplete(HWND) override { return {}; }
    NoticeChoice ShowRegisteredPC(HWND) override { return {}; }

    RecoverChoice ShowRecoverNotice(const std::wstring&) override { return RecoverChoice::GiveUp; }
    RecoverChoice ShowRecoverConfirm(const std::wstring&, const std::wstring&) override
    {
        return RecoverChoice::GiveUp;
    }
    std::optional<std::wstring> BrowseForFolder(const std::wstring&) override { return {}; }

    Outcome ShowPatch(const PatchOrder&, const PanelPage&, bool) override
    {
        Window(L"patch");
        return patch_ended;
    }
    void ShowGameMaintenance(const GameMaintenanceInfo&) override { Window(L"maintenance"); }
    void ShowErrorSummary(const Failure& error) override
    {
        Window(L"summary " + std::to_wstring(static_cast<int32_t>(error.code)));
    }

private:
    Answer Box(const std::wstring& text)
    {
        seen.push_back(L"box " + text);
        if (box_answers.empty())
            return Answer::Cancel;
        const Answer answer = box_answers.front();
        box_answers.erase(box_answers.begin());
        return answer;
    }

    /// A request that came before the window was one that the player waited on.
    void Window(const std::wstring& name)
    {
        seen.push_back(!notes_requests || sandbox::Requests(L"/www/*").empty() ? name : name + L" after a request");
    }
};

std::wstring Summary(ErrorCode code)
{
    return L"summary " + std::to_wstring(static_cast<int32_t>(code));
}

std::wstring Told(ErrorCode code)
{
    return L"told " + std::to_wstring(static_cast<int32_t>(code));
}

class Flows : public testing::Test
{
protected:
    /// What the player sees when asked whether to replace the installed game.
    static std::wstring KeepQuestion()
    {
        return L"box " + Format(LoadString(Text::UninstallGameQuestion), L"Flowing Game");
    }

    Flows()
    {
        sandbox::StartKoreanLauncherHere();
        info_.game_code = kCode;
        info_.game_name = L"Flowing Game";
        info_.executable_file_name = L"game.exe";
        info_.registry_root_key = kGameKey;
        info_.registry_uninstall_key = L"FlowingGame";
        info_.setup_file_url = sandbox::Url(L"/www/game.nfo");
        player_.folder = temp_ / L"Chosen Place"; // empty: nothing there for the player to close
        CQELLogReporter& reporter = CQELLogReporter::GetInstance();
        reporter.SetStep(Step::None);
    }

    /// The game's records, and its program unless `with_program` is false.
    void InstallGame(bool with_program = true) const
    {
        if (with_program)
            Put(root_ + L"\\game.exe", "MZ");
        RegSetValueByPath(kGameKey, L"RootPath", root_);
        RegSetValueByPath(kGameKey, L"Executable", root_ + L"\\game.exe");
    }

    /// A manifest game, whose release is `name`.
    void UseManifests(const std::wstring& name)
    {
        info_.manifest_name = name;
        info_.setup_file_url = sandbox::Url(L"/www/");
    }

    RunContext& MakeRun(LaunchMode mode)
    {
        Registry::GetInstance().ResolveRoot(info_.registry_root_key);
        RunOptions options;
        options.mode = mode;
        options.game_code = kCode;
        options.download_folder = temp_ / L"downloads";
        run_.emplace(
            std::move(options), player_.Prompts(), player_, instance_,
            RunRestarts{[this] { return Restarted(L"self"); }, [this](LaunchMode) { return Restarted(L"elevated"); }});
        run_->game = CGame(info_);
        run_->manifests.current.header.name = info_.manifest_name;
        return *run_;
    }

    static Step LastStep() { return CQELLogReporter::GetInstance().GetStep(); }

    TempFolder temp_;
    const std::wstring root_ = temp_ / L"Flowing Game";
    CQELGameInfo info_;
    ScriptedRun player_;
    SingleInstance instance_;
    std::optional<RunContext> run_;
    std::vector<std::wstring> restarts_;
    bool restart_taken_ = false;

private:
    bool Restarted(const std::wstring& how)
    {
        restarts_.push_back(how);
        return restart_taken_;
    }
};

TEST_F(Flows, AnInstallEndsAsThePlayerSaysOrTellsWhyItFailed)
{
    const struct
    {
        const char* name;
        bool installed;
        bool manifests;
        bool chooses_folder;
        Outcome::Kind outcome;
        Step step;
        std::vector<std::wstring> seen;
    } cases[] = {
        {"over an installed game that the player keeps",
         true,
         false,
         true,
         Outcome::Kind::Ended,
         Step::UninstallEnded,
         {KeepQuestion()}},
        {"the player closes the folder window",
         false,
         false,
         false,
         Outcome::Kind::Ended,
         Step::InstallEnded,
         {L"folders"}},
        {"a release without its manifest, which the install window tells",
         false,
         true,
         true,
         Outcome::Kind::Failed,
         Step::InstallFailed,
         {L"folders", L"install", Told(ErrorCode::Install)}},
    };
    player_.lets_install_end = true;
    for (const auto& each : cases)
    {
        info_.flags = ToNumber(GameFlag::UseQelUninstall) | ToNumber(GameFlag::GetUserInstallPath);
        if (each.installed)
            InstallGame();
        if (each.manifests)
            UseManifests(L"missing-release");
        player_.seen.clear();
        player_.chooses_folder = each.chooses_folder;

        const Outcome outcome = InstallFlow(MakeRun(LaunchMode::Install)).Run();
        EXPECT_EQ(outcome.GetKind(), each.outcome) << each.name;
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        RegDeleteTreeByPath(kGameKey);
        info_ = CQELGameInfo(run_->game.Info());
        info_.manifest_name.clear();
        info_.setup_file_url = sandbox::Url(L"/www/game.nfo");
    }
}

TEST_F(Flows, APatchReportsHowItAndTheStartAfterItWent)
{
    InstallGame(); // with a program that can't start
    const struct
    {
        const char* name;
        LaunchMode mode;
        std::wstring location;
        Outcome patched;
        bool maintenance;
        Step step;
        std::vector<std::wstring> seen;
    } cases[] = {
        {"cancelled in its window", LaunchMode::Patch, L"/www/", Outcome::Ended(), false, Step::PatchEnded, {L"patch"}},
        {"failed, as its window told",
         LaunchMode::Patch,
         L"/www/",
         Failure{.result = ErrorResult::WriteFile, .code = ErrorCode::Patch},
         false,
         Step::PatchFailed,
         {L"patch"}},
        {"then a start that fails",
         LaunchMode::Patch,
         L"/www/",
         Outcome::Done(),
         false,
         Step::PatchStartFailed,
         {L"patch", Summary(ErrorCode::GameStart)}},
        {"stopped by maintenance",
         LaunchMode::Patch,
         L"/www/",
         Outcome::Done(),
         true,
         Step::PatchStoppedByMaintenance,
         {L"patch", L"maintenance"}},
        {"a restore without a location",
         LaunchMode::Restore,
         L"",
         Outcome::Done(),
         false,
         Step::RestoreFailed,
         {Summary(ErrorCode::RestoreLocation)}},
    };
    for (const auto& each : cases)
    {
        if (each.maintenance)
            sandbox::Call("start_maintenance", {{L"game_code", kCode}});
        player_.seen.clear();
        player_.patch_ended = each.patched;
        RunContext& run = MakeRun(each.mode);
        run.options.patch_url = each.location.empty() ? std::wstring() : sandbox::Url(each.location);

        PatchFlow flow(run);
        const Outcome outcome = each.mode == LaunchMode::Restore ? flow.RunRestore() : flow.RunPatch();
        EXPECT_EQ(outcome.IsDone(), each.patched.IsDone() && !each.location.empty()) << each.name;
        if (each.patched.IsFailed())
        {
            EXPECT_EQ(outcome.Why(), each.patched.Why()) << each.name;
        }
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        sandbox::Call("end_maintenance", {{L"game_code", kCode}});
    }
}

TEST_F(Flows, ALaunchWhoseProgramIsBrokenRestoresItOrTellsThePlayer)
{
    InstallGame();
    const struct
    {
        const char* name;
        bool location_known;
        bool restart_taken;
        Outcome::Kind outcome;
        std::vector<std::wstring> seen;
        std::vector<std::wstring> restarts;
    } cases[] = {
        {"no location to restore from", false, false, Outcome::Kind::Failed, {Summary(ErrorCode::GameStart)}, {}},
        {"a new run restores", true, true, Outcome::Kind::HandedOver, {}, {L"self"}},
        {"the new run doesn't start", true, false, Outcome::Kind::Failed, {Summary(ErrorCode::GameStart)}, {L"self"}},
    };
    for (const auto& each : cases)
    {
        sandbox::Call("set_patch_url",
                      {{L"game_code", kCode}, {L"url", each.location_known ? sandbox::Url(L"/www/") : L""}});
        player_.seen.clear();
        restarts_.clear();
        restart_taken_ = each.restart_taken;

        const Outcome outcome = LaunchFlow(MakeRun(LaunchMode::Launch)).Run();
        EXPECT_EQ(outcome.GetKind(), each.outcome) << each.name;
        EXPECT_EQ(LastStep(), Step::LaunchStartFailed) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        EXPECT_THAT(restarts_, ElementsAreArray(each.restarts)) << each.name;
        EXPECT_EQ(run_->handed_over, each.restart_taken) << each.name;
    }
}

TEST_F(Flows, ASetupEndsAsThePlayerSays)
{
    const struct
    {
        const char* name;
        bool installed;
        Step step;
        std::vector<std::wstring> seen;
    } cases[] = {
        {"over an installed game that the player keeps", true, Step::UninstallEnded, {KeepQuestion()}},
        {"the player closes the folder window", false, Step::SetupEnded, {L"folders"}},
    };
    for (const auto& each : cases)
    {
        RegDeleteTreeByPath(kGameKey);
        if (each.installed)
            InstallGame();
        info_.flags = ToNumber(GameFlag::GetUserInstallPath);
        player_.seen.clear();
        player_.chooses_folder = false;
        RunContext& run = MakeRun(LaunchMode::Setup);
        run.options.setup = SetupBlock{};

        EXPECT_EQ(SetupFlow(run).Run().GetKind(), Outcome::Kind::Ended) << each.name;
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
    }
}

TEST_F(Flows, AFinishedSetupOffersTheStartAsTheGameAsks)
{
    const std::wstring program = temp_ / L"setup.exe";
    PutTree(temp_ / L"source", {{L"game.exe", "MZ, and no program"}});
    CreateFolderPath(temp_ / L"launcher");
    sandbox::Call("pack_setup_program", {{L"host", BuildFile(L"bin\\QELSetup.exe")},
                                         {L"output", program},
                                         {L"game_code", kCode},
                                         {L"launcher", temp_ / L"launcher"},
                                         {L"source", temp_ / L"source"}});
    const std::wstring question = L"box " + LoadString(Text::StartAfterSetupQuestion);
    const struct
    {
        const char* name;
        GameFlag asks;
        Answer answer;
        std::vector<std::wstring> seen;
    } cases[] = {
        {"a game that doesn't ask", GameFlag::GetUserInstallPath, Answer::Confirm, {L"folders", L"install"}},
        {"the player says no", GameFlag::ExecuteAfterLocalInstall, Answer::Cancel, {L"folders", L"install", question}},
        {"a start that fails",
         GameFlag::ExecuteAfterLocalInstall,
         Answer::Confirm,
         {L"folders", L"install", question, Summary(ErrorCode::GameStart)}},
    };
    player_.lets_install_end = true;
    for (const auto& each : cases)
    {
        RegDeleteTreeByPath(kGameKey);
        DeleteFolderTree(player_.folder);
        info_.flags = ToNumber(GameFlag::GetUserInstallPath) | ToNumber(each.asks);
        player_.seen.clear();
        player_.box_answers = {each.answer};
        RunContext& run = MakeRun(LaunchMode::Setup);
        run.options.setup = ReadSetupBlock(program);
        run.options.setup_path = program;

        EXPECT_EQ(SetupFlow(run).Run().GetKind(), Outcome::Kind::Done) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        EXPECT_EQ(Contents(player_.folder + L"\\game.exe"), "MZ, and no program") << each.name;
    }
}

TEST_F(Flows, ASilentServerHoldsBackNoPatchWindow)
{
    InstallGame();
    player_.notes_requests = true;
    sandbox::Inject(L"/www/*", L"silence");
    const auto patch = [this](bool manifests) {
        if (manifests)
            UseManifests(L"release-2");
        RunContext& run = MakeRun(LaunchMode::Patch);
        run.options.patch_url = sandbox::Url(L"/www/");
        static_cast<void>(PatchFlow(run).RunPatch());
    };
    patch(false);
    patch(true);
    EXPECT_THAT(player_.seen, ElementsAre(L"patch", L"patch"));
}

TEST_F(Flows, AnInstallsWindowComesBeforeTheServersAnswers)
{
    // More than any drive holds.
    sandbox::Serve(L"/www/game.nfo", "NFO300,1152921504606846976;");
    const struct
    {
        const char* name;
        bool manifests;
        bool chooses_folder;
        Outcome::Kind outcome;
        std::vector<std::wstring> seen;
    } cases[] = {
        {"the sizes, in the folders window", false, true, Outcome::Kind::Ended, {L"folders"}},
        {"the sizes, for the default folder", false, false, Outcome::Kind::Ended, {L"install", L"disk lack"}},
        {"the manifest, in the folders window", true, true, Outcome::Kind::Ended, {L"folders"}},
        {"the manifest, for the default folder",
         true,
         false,
         Outcome::Kind::Failed,
         {L"install", Told(ErrorCode::Install)}},
    };
    player_.lifts_silence = true;
    player_.lets_install_end = true;
    player_.chooses_folder = false;
    for (const auto& each : cases)
    {
        info_.flags = each.chooses_folder ? ToNumber(GameFlag::GetUserInstallPath) : 0;
        info_.default_install_root_path = temp_ / L"Games\\Flowing";
        if (each.manifests)
            UseManifests(L"release-2");
        player_.seen.clear();
        sandbox::Inject(L"/www/*", L"silence");

        const Outcome installed = InstallFlow(MakeRun(LaunchMode::Install)).Run();
        EXPECT_EQ(installed.GetKind(), each.outcome) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        info_.manifest_name.clear();
        info_.setup_file_url = sandbox::Url(L"/www/game.nfo");
    }
}

} // namespace
} // namespace qel::test
