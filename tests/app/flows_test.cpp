/*
 * Runs the install, patch, launch, setup, recover and companion flows against sandbox servers and
 * a temporary folder, with a scripted player where the windows would be. A test fills `info_` and
 * `player_`, builds a run with `MakeRun`, runs one flow on it, and then compares the outcome, the
 * last step in the log reporter and the lines in `player_.seen`. Many tests loop over a table of
 * cases within one fixture, so each pass has to put back what the pass before it left: the
 * registry key, the game's folder, the journal of started programs, and the noted windows and
 * restarts. Those lists are compared whole and in order, so an additional window fails a test just
 * as a missing one does.
 */
#include "app/flows/companion_flow.h"
#include "app/flows/install_flow.h"
#include "app/flows/launch_flow.h"
#include "app/flows/patch_flow.h"
#include "app/flows/run_end.h"
#include "app/flows/setup_flow.h"
#include "app/flows/update_steps.h"
#include "app/mode_flows.h"
#include "app/pre_checks.h"
#include "foundation/files/file.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/registry/registry.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "games/special_games.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "support/environment.h"
#include "support/fake_machine.h"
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

// The manual patch test also spells this number out in a path, `downloads\150004\manual`, so the
// two have to change together.
constexpr uint32_t kCode = 150'004;
// Deleting this key is how a test turns an installed game back into one that isn't there.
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
    // Used up from the front, one for each box. With {Confirm}, the first box gets Confirm and any
    // later one gets Cancel.
    std::vector<Answer> box_answers;
    // False closes the folders window, which ends an install or a setup without a fault.
    bool chooses_folder = true;
    std::wstring folder;
    // Returned by the patch window whatever the real job reached, so Done here means that the flow
    // goes on to the start, not that files were patched.
    Outcome patch_ended = Outcome::Ended();
    // Changes two things: `Window` adds " after a request" to a name, and `ShowPatch` says whether
    // its job was still running.
    bool notes_requests = false;

    /// The install's windows lift the publisher's silence once they are up, and say what had come before them.
    bool lifts_silence = false;

    /// The install window stays until the install has ended, and tells its failure.
    bool lets_install_end = false;

    /// In the install window, once the install is done: yes to starting the game.
    bool accepts_launch = false;

    /// What happens beside the install while its window is up.
    std::function<void()> beside_install;

    /// Whether the player goes on despite a machine below the game's requirements.
    bool overrules_requirements = true;

    /// How the terms page went; one that couldn't be shown isn't seen.
    TermsAnswer terms = TermsAnswer::Accepted;

    /// What the player answers in the recover windows.
    RecoverChoice recover_choice = RecoverChoice::GiveUp;

    // One line for each window or box, in the order in which they came. Nothing here clears it, so
    // a test with several cases does so before each run.
    std::vector<std::wstring> seen;

    /// What the last patch window was given.
    struct Patched
    {
        // The first three fields come from the patch manager's parameters and the command from the
        // order, so comparing the whole struct checks both ways in which the flow hands its
        // choices on.
        std::wstring from;
        std::wstring into;
        PatchType type = PatchType::Ordinary;
        std::wstring command;

        bool operator==(const Patched&) const = default;
    };
    // Empty until the first patch window; after that it holds what the latest one was given.
    std::optional<Patched> patched;

    // The same object serves as every prompt, so windows of different kinds land in one list and
    // their order can be checked.
    RunPrompts Prompts() { return {*this, *this, *this, *this, *this}; }

    // The buttons and the look are dropped: a line holds the text alone, so a test can't tell two
    // boxes with the same text apart.
    Answer ShowMessageBox(const std::wstring& html, Buttons, Look) override { return Box(html); }
    // Whatever isn't Confirm counts as no, and so does a box that comes after the scripted answers
    // have run out.
    bool ShowSystemBox(const std::wstring& text, const std::wstring&, SystemBox) override
    {
        return Box(text) == Answer::Confirm;
    }

    TermsAnswer ShowStipulation(const std::wstring&) override
    {
        if (terms != TermsAnswer::Unavailable)
            Window(L"terms");
        return terms;
    }
    /// Takes the sizes when they come, as the window does.
    bool ShowSetupPath(SetupState& state) override
    {
        // The line is chosen before the sizes are taken below. Where the server is held silent,
        // "folders after the sizes" would mean that the flow had waited for the server before it
        // showed the window.
        Window(lifts_silence && state.sizes_settled ? L"folders after the sizes" : L"folders");
        // Has to come before the wait for the sizes, which can't arrive while the server stays
        // silent.
        if (lifts_silence)
            sandbox::ClearFaults();
        // Waits even for a player who then closes the window. A wait that runs out fails the test
        // but doesn't leave this function.
        EXPECT_TRUE(WaitUntil([&] { return state.TakeSizes(); }));
        // Set even when the window is closed, so a flow that went on regardless would have a
        // usable folder and would show more windows than expected.
        state.install_path = folder;
        return chooses_folder;
    }
    void ShowHddLack(const SetupState&) override { Window(L"disk lack"); }
    bool Confirm(const std::wstring& question) override { return Box(question) == Answer::Confirm; }
    // Both forms of the window end up in the one below and leave the same line.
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
        // Noted while the server is still silent, so a folder that is already settled shows up as
        // "install after the folders", a line that no test expects.
        Window(lifts_silence && settled ? L"install after the folders" : L"install");
        if (lifts_silence)
            sandbox::ClearFaults();
        // Runs before the wait for the install's end, so the files and records that it puts down
        // are there by the time the window closes.
        if (beside_install)
            beside_install();
        // The window doesn't wait for the cancel to take effect; what becomes of the install is
        // left to the flow.
        if (!lets_install_end)
            return static_cast<void>(manager.Cancel());

        // The outcome is read only after one of the three closing phases, since before them the
        // install is still at work. `ShowWhatWaits` is called on each poll, so whatever the
        // install holds for its window gets its turn during the wait.
        EXPECT_TRUE(WaitUntil([&] {
            manager.ShowWhatWaits();
            const InstallPhase phase = manager.Phase();
            return phase == InstallPhase::Completed || phase == InstallPhase::GaveUp || phase == InstallPhase::Failed;
        }));
        // A failure and an accepted launch exclude each other: the start is accepted only when the
        // install didn't fail and the manager offers it.
        if (const Outcome outcome = manager.GetOutcome(); outcome.IsFailed())
        {
            // "told" marks a failure that the install window showed itself, as against "summary"
            // for one shown in a window of its own.
            seen.push_back(L"told " + std::to_wstring(static_cast<int32_t>(outcome.Why().code)));
            // Tells the manager that the player knows of the failure. The release without its
            // manifest relies on this: its expected lines hold "told" and no "summary" after it.
            manager.RecordTold(outcome.Why());
        }
        else if (accepts_launch && manager.LaunchOffered())
        {
            manager.AcceptLaunch();
        }
    }

    // False stops the install before its first window, which leaves "requirements" as the only
    // line.
    bool ContinueDespite(const SpecWarning&) override
    {
        Window(L"requirements");
        return overrules_requirements;
    }

    // The answer is dropped, but a message still takes one from `box_answers`, so a script has to
    // count it among the boxes.
    void ShowMessage(const std::wstring& html) override { Box(html); }
    void ShowExecutionTokenErrorAlert() override { Window(L"token alert"); }
    void ShowOtpAlert(const LoginContext&) override { Window(L"otp alert"); }
    void ShowGameRestrictionAlert(const LoginContext&, const std::wstring&, GameRestrictionKind) override
    {
        Window(L"restriction alert");
    }
    // An empty optional is an answer without a code. This and the next two windows leave no line,
    // so `seen` can't show whether a flow reached them.
    VopassAnswer ShowVopass(const LoginContext&, const std::wstring&) override { return std::optional<std::wstring>(); }
    NoticeChoice ShowVopassComplete(HWND) override { return {}; }
    NoticeChoice ShowRegisteredPC(HWND) override { return {}; }

    // The notice and the confirmation share one scripted choice; the different lines say which of
    // them came.
    RecoverChoice ShowRecoverNotice(const std::wstring&) override
    {
        Window(L"recover notice");
        return recover_choice;
    }
    RecoverChoice ShowRecoverConfirm(const std::wstring&, const std::wstring&) override
    {
        Window(L"recover confirm");
        return recover_choice;
    }
    // Nothing is picked, as when the player closes the folder chooser.
    std::optional<std::wstring> BrowseForFolder(const std::wstring&) override { return {}; }

    /// Ends the patch that the flow began, and closes as `patch_ended` says. The job asks the servers itself, so where
    /// requests are noted, the window says whether it came while the job still waited on them.
    Outcome ShowPatch(PatchManager& manager, const PatchOrder& order, const PanelPage&, bool) override
    {
        // Read before the job is stopped below. In the test that uses this, the server never
        // answers, so the job can't finish on its own before the window comes.
        if (notes_requests)
            seen.push_back(manager.IsRunning() ? L"patch while the job waits" : L"patch after the job");
        else
            seen.push_back(manager.HasStarted() ? L"patch" : L"patch refused");
        // Copied out before the stop, while the manager still has the job that the flow gave it.
        patched = {manager.Params().download_locations, manager.Params().install_folder, manager.Params().patch_type,
                   order.command};
        // The job is ended here and its own result is passed over, so these tests need no real
        // patch on the server.
        manager.Stop();
        return patch_ended;
    }
    void ShowGameMaintenance(const GameMaintenanceInfo&) override { Window(L"maintenance"); }
    void ShowErrorSummary(const Failure& error) override
    {
        // Has to give the same text as `Summary`, with which the tests build their expected lines.
        Window(L"summary " + std::to_wstring(static_cast<int32_t>(error.code)));
    }

private:
    // Notes the text first, so a box is seen even when no answer is left for it. The Cancel that
    // it then gives means no to a question, which keeps an installed game in place.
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
        // With notes off the name stands alone. With notes on, "terms" becomes "terms after a
        // request" as soon as one request under /www/ has been made.
        seen.push_back(!notes_requests || sandbox::Requests(L"/www/*").empty() ? name : name + L" after a request");
    }
};

// Gives the line that `ShowErrorSummary` leaves. The number is the code's own value, so a test
// names the code and not the digits.
std::wstring Summary(ErrorCode code)
{
    return L"summary " + std::to_wstring(static_cast<int32_t>(code));
}

// Gives the line that the install window leaves for a failure. Expecting this one and not
// `Summary` pins down which window told the player.
std::wstring Told(ErrorCode code)
{
    return L"told " + std::to_wstring(static_cast<int32_t>(code));
}

// GoogleTest builds a new fixture for each test, but the cases in a test's loop share one, along
// with its folder, player and recorded restarts.
class Flows : public testing::Test
{
protected:
    /// What the player sees when asked whether to replace the installed game.
    static std::wstring KeepQuestion()
    {
        // The name is the same literal that the constructor puts in `info_.game_name`; if one
        // changes without the other, the expected question no longer matches.
        return L"box " + Format(LoadString(Text::UninstallGameQuestion), L"Flowing Game");
    }

    // Describes a package game whose setup address ends in game.nfo. A test adds flags, manifests
    // or patch addresses on top of this before it calls `MakeRun`.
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
        // The reporter is one object for the whole process, so without this a step from an earlier
        // test could pass for one of this test.
        reporter.SetStep(Step::None);
    }

    /// The game's records, and its program unless `with_program` is false.
    void InstallGame(bool with_program = true) const
    {
        // "MZ" is only the first two bytes of a Windows program: the file is there, but it can't
        // be started. Tests of failing starts count on that.
        if (with_program)
            Put(root_ + L"\\game.exe", "MZ");
        // These two values make the game count as installed, which is why deleting the key is
        // enough to undo it.
        RegSetValueByPath(kGameKey, L"RootPath", root_);
        RegSetValueByPath(kGameKey, L"Executable", root_ + L"\\game.exe");
    }

    /// The game's records, with a program that starts and ends at once and notes how it was started.
    void InstallStartingGame() const
    {
        // Only the records are wanted from there, since the program is put in place next.
        InstallGame(false);
        Put(root_ + L"\\game.exe", Contents(BuildFile(L"sandbox\\SampleGame.exe")));
        Put(root_ + L"\\game.json", R"({"stay": false})");
        // The journal has a fixed path outside `temp_`, so a line from an earlier start would be
        // counted as one of this test's.
        DeleteFileW(kJournal);
    }

    /// A package of a game like that, at the game's setup address.
    void PublishStartingGame() const
    {
        // The package is packed into the folder that is then served at /www, the place that
        // `info_.setup_file_url` points to. Nothing is installed or recorded yet.
        PutTree(temp_ / L"source",
                {{L"game.exe", Contents(BuildFile(L"sandbox\\SampleGame.exe"))}, {L"game.json", R"({"stay": false})"}});
        sandbox::Call("pack_package", {{L"source", temp_ / L"source"}, {L"output", temp_ / L"www\\game.zip"}});
        sandbox::ServeFolder(L"/www", temp_ / L"www");
        DeleteFileW(kJournal);
    }

    /// The command lines of the programs that have started since the journal was cleared, once `count` have.
    static std::vector<std::wstring> Started(size_t count)
    {
        // The journal is written by other processes, so it is polled. The result may hold more
        // than `count` lines; a test that wants an exact number compares the size, and that can't
        // rule out a program that starts after this has returned.
        std::vector<std::wstring> lines;
        EXPECT_TRUE(WaitUntil([&] {
            // Each poll reads the journal from its beginning, so lines kept from the last poll
            // would be counted twice.
            lines.clear();
            File file = File::Open(kJournal, File::Mode::ReadShared);
            // Only the first 64 KiB are looked at, which bounds how much one test may have its
            // programs write.
            Bytes journal(64 * kKiB);
            // A read that fails, as it does before the first program has written, counts as an
            // empty journal, and the polling goes on.
            journal.resize(file.Read(journal).value_or(0));
            for (const std::string_view line : Split(AsText(journal), '\n'))
            {
                // Passes over the empty piece after the last line break and a line that is only
                // half written; the next poll sees the latter whole.
                if (const std::optional<JsonValue> event = JsonValue::Parse(line))
                    lines.push_back((*event)[L"command_line"].StringOrEmpty());
            }
            return lines.size() >= count;
        }));
        return lines;
    }

    // Besides being read by `Started`, its absence is how tests show that no program has started.
    static constexpr wchar_t kJournal[] = L"C:\\SampleGameJournal.jsonl";

    /// A manifest game, whose release is `name`.
    void UseManifests(const std::wstring& name)
    {
        // The address becomes a folder, with its closing slash, in place of one file. The change
        // stays in `info_`, so a loop that goes back to a package game has to undo both fields.
        info_.manifest_name = name;
        info_.setup_file_url = sandbox::Url(L"/www/");
    }

    // Builds `run_` anew from `info_` as it is at this moment, so flags, addresses and manifests
    // have to be set first. The run from an earlier call is destroyed, and a reference to it must
    // not be used again.
    RunContext& MakeRun(LaunchMode mode)
    {
        Registry::GetInstance().ResolveRoot(info_.registry_root_key);
        RunOptions options;
        options.mode = mode;
        options.game_code = kCode;
        options.download_folder = temp_ / L"downloads";
        // The player is passed twice, as the prompts and as the frames. The two restart functions
        // start no process: they note "self" or "elevated" and answer with `restart_taken_`.
        run_.emplace(
            std::move(options), player_.Prompts(), player_, instance_,
            RunRestarts{[this] { return Restarted(L"self"); }, [this](LaunchMode) { return Restarted(L"elevated"); }});
        run_->game = CGame(info_);
        // Empty for a package game, and the release's name for a manifest game, in step with
        // `info_`.
        run_->manifests.current.header.name = info_.manifest_name;
        return *run_;
    }

    static Step LastStep() { return CQELLogReporter::GetInstance().GetStep(); }

    // Comes first because `root_` below is built from it, and members are initialized in the order
    // in which they are declared.
    TempFolder temp_;
    // The place of an installed game. It differs from `player_.folder`, where a new install goes,
    // so tests can tell the two apart.
    const std::wstring root_ = temp_ / L"Flowing Game";
    CQELGameInfo info_;
    ScriptedRun player_;
    SingleInstance instance_;
    // Declared after the player and the instance that it is built with, so it is destroyed before
    // them.
    std::optional<RunContext> run_;
    std::vector<std::wstring> restarts_;
    // Whether a requested restart succeeds. By default none does, which leaves the flow to deal
    // with that itself.
    bool restart_taken_ = false;

private:
    bool Restarted(const std::wstring& how)
    {
        // Noted before the answer, so a restart that was tried in vain is seen as well: it leaves
        // "self" in the list and gives false.
        restarts_.push_back(how);
        return restart_taken_;
    }
};

// Covers the ends that come before an install succeeds. Only the third case gets as far as the
// install window, and there the failure is told in that window.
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
    // The third case needs the install to reach its own failure; otherwise the window would cancel
    // it.
    player_.lets_install_end = true;
    for (const auto& each : cases)
    {
        // `GetUserInstallPath` brings the folders window. A game without it goes straight to its
        // default folder, as the test of the silent server shows.
        info_.flags = ToNumber(GameFlag::UseQelUninstall) | ToNumber(GameFlag::GetUserInstallPath);
        // No box answers are scripted, so the question whether to replace the game gets Cancel,
        // and the flow stops at `UninstallEnded`.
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
        // Without the records, the next case doesn't meet the question about the installed game.
        RegDeleteTreeByPath(kGameKey);
        // Takes the game's details back from the run, and then turns them into those of a package
        // game again. The flags are set anew at the top of the loop.
        info_ = CQELGameInfo(run_->game.Info());
        info_.manifest_name.clear();
        info_.setup_file_url = sandbox::Url(L"/www/game.nfo");
    }
}

// Pairs each end of the patch window with its step. The start that follows is reported apart from
// the patch: it can fail while the patch's outcome stays Done.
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
        // Maintenance is on before the flow starts, yet its window is expected after "patch": it
        // holds back the start and not the patch.
        if (each.maintenance)
            sandbox::Call("start_maintenance", {{L"game_code", kCode}});
        player_.seen.clear();
        player_.patch_ended = each.patched;
        RunContext& run = MakeRun(each.mode);
        // A missing location has to stay an empty string; passed through `Url`, it might not be
        // empty any more.
        run.settled.patch_url = each.location.empty() ? std::wstring() : sandbox::Url(each.location);

        PatchFlow flow(run);
        const Outcome outcome = each.mode == LaunchMode::Restore ? flow.RunRestore() : flow.RunPatch();
        // The third case gives true && true, so Done is expected although its step is
        // `PatchStartFailed`. The last case gives true && false: without a location the patch
        // window, and its scripted Done, are never reached.
        EXPECT_EQ(outcome.IsDone(), each.patched.IsDone() && !each.location.empty()) << each.name;
        // Only a failed outcome has a reason to compare.
        if (each.patched.IsFailed())
        {
            EXPECT_EQ(outcome.Why(), each.patched.Why()) << each.name;
        }
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        // Sent after every case, also where nothing was begun, so no case inherits another one's
        // maintenance.
        sandbox::Call("end_maintenance", {{L"game_code", kCode}});
    }
}

// The program on disk is two bytes long, so each start fails. What follows depends on whether the
// server knows a patch address, and then on whether a new run can be started.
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
        // The location comes from the server here, not from the run's settings; an empty address
        // means that there is none.
        sandbox::Call("set_patch_url",
                      {{L"game_code", kCode}, {L"url", each.location_known ? sandbox::Url(L"/www/") : L""}});
        player_.seen.clear();
        restarts_.clear();
        restart_taken_ = each.restart_taken;

        const Outcome outcome = LaunchFlow(MakeRun(LaunchMode::Launch)).Run();
        EXPECT_EQ(outcome.GetKind(), each.outcome) << each.name;
        // The step names the failed start even where a new run took over, since the restore is
        // that run's to report.
        EXPECT_EQ(LastStep(), Step::LaunchStartFailed) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        EXPECT_THAT(restarts_, ElementsAreArray(each.restarts)) << each.name;
        // Set only when the restart was taken. The first case never tries one, and the last tries
        // and is refused; both stay false and show the summary.
        EXPECT_EQ(run_->handed_over, each.restart_taken) << each.name;
    }
}

// Both cases stop before any file is installed, one at the question about the old game and the
// other at the folders window.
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
        // Done at the top of the loop, so the second case doesn't find the game that the first one
        // recorded.
        RegDeleteTreeByPath(kGameKey);
        if (each.installed)
            InstallGame();
        info_.flags = ToNumber(GameFlag::GetUserInstallPath);
        player_.seen.clear();
        // Matters in the second case only; the first ends at its question and never shows the
        // folders.
        player_.chooses_folder = false;
        RunContext& run = MakeRun(LaunchMode::Setup);
        // Default values do, as neither case gets as far as unpacking anything.
        run.options.setup = SetupBlock{};

        EXPECT_EQ(SetupFlow(run).Run().GetKind(), Outcome::Kind::Ended) << each.name;
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
    }
}

// Installs from a real packed setup program. The start that comes after it changes only what the
// player sees: the setup is Done in all three cases, even when the game can't be started.
TEST_F(Flows, AFinishedSetupOffersTheStartAsTheGameAsks)
{
    const std::wstring program = temp_ / L"setup.exe";
    // Can be packed and installed like any other file, but Windows can't run it, and the case of
    // the failing start needs that.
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
        // The first case names the flag that every case sets anyway, so its combined flags ask for
        // nothing more.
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
        // The case before has installed the game here; left in place, its files could make the
        // check of the contents below pass without a new install.
        DeleteFolderTree(player_.folder);
        info_.flags = ToNumber(GameFlag::GetUserInstallPath) | ToNumber(each.asks);
        player_.seen.clear();
        // Replaces the whole list, so the answer that the first case never uses doesn't carry over
        // to the next one.
        player_.box_answers = {each.answer};
        RunContext& run = MakeRun(LaunchMode::Setup);
        run.options.setup = ReadSetupBlock(program);
        run.options.setup_path = program;

        EXPECT_EQ(SetupFlow(run).Run().GetKind(), Outcome::Kind::Done) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        // Shows that the files came out of the package, which the windows alone wouldn't prove.
        EXPECT_EQ(Contents(player_.folder + L"\\game.exe"), "MZ, and no program") << each.name;
    }
}

// The server takes requests and never answers them. A flow that asked it for something before the
// window would be stuck or would leave another line; the expected line says that the window came
// while the job was still waiting.
TEST_F(Flows, ASilentServerHoldsBackNoPatchWindow)
{
    InstallGame();
    player_.notes_requests = true;
    sandbox::Inject(L"/www/*", L"silence");
    // The outcome is dropped, since only the moment at which the window came matters here.
    const auto patch = [this](bool manifests) {
        if (manifests)
            UseManifests(L"release-2");
        RunContext& run = MakeRun(LaunchMode::Patch);
        run.settled.patch_url = sandbox::Url(L"/www/");
        static_cast<void>(PatchFlow(run).RunPatch());
    };
    // The package game goes first, because the switch to manifests stays in `info_`.
    patch(false);
    patch(true);
    EXPECT_THAT(player_.seen, ElementsAre(L"patch while the job waits", L"patch while the job waits"));
}

// Every case begins with a silent server, and the first window ends the silence. The plain names
// "folders" and "install" therefore show that the window came without waiting for the sizes, the
// manifest or the settled folder.
TEST_F(Flows, AnInstallsWindowComesBeforeTheServersAnswers)
{
    // More than any drive holds.
    sandbox::Serve(L"/www/game.nfo", "NFO300,1152921504606846976;");
    const struct
    {
        const char* name;
        bool manifests;
        // Whether the game has the folders window at all. The player's own `chooses_folder` stays
        // false throughout, so that window is closed wherever it appears.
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
    // Without this the silence would last, and the sizes that the folders window waits for would
    // never come.
    player_.lifts_silence = true;
    player_.lets_install_end = true;
    player_.chooses_folder = false;
    for (const auto& each : cases)
    {
        // With no flags set, the install takes the default folder below and begins with the
        // install window. The size check then fails there, as "disk lack", and not in the folders
        // window.
        info_.flags = each.chooses_folder ? ToNumber(GameFlag::GetUserInstallPath) : 0;
        info_.default_install_root_path = temp_ / L"Games\\Flowing";
        if (each.manifests)
            UseManifests(L"release-2");
        player_.seen.clear();
        // Set again in each pass, because the window of the pass before has cleared it.
        sandbox::Inject(L"/www/*", L"silence");

        const Outcome installed = InstallFlow(MakeRun(LaunchMode::Install)).Run();
        EXPECT_EQ(installed.GetKind(), each.outcome) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        // Undoes `UseManifests`, both the name and the address.
        info_.manifest_name.clear();
        info_.setup_file_url = sandbox::Url(L"/www/game.nfo");
    }
}

// Follows an install that succeeds through each thing that can come next: nothing, a start of the
// game, or a restore by a new run. The last case never begins, because the machine falls short.
TEST_F(Flows, AFinishedInstallStartsTheGameRestoresItOrEndsAsAsked)
{
    PublishStartingGame();
    const struct
    {
        const char* name;
        bool requirements_met;
        bool accepts_launch;
        bool restore_requested;
        bool restart_taken;
        Outcome::Kind outcome;
        Step step;
        std::vector<std::wstring> seen;
        std::vector<std::wstring> restarts;
        // How many programs the journal has to show; 0 leaves the journal unread.
        size_t started;
        // Has a default and comes last, so only the row about explicit installs has to name it.
        bool explicit_install = false;
    } cases[] = {
        {"done without a launch",
         true,
         false,
         false,
         false,
         Outcome::Kind::Done,
         Step::InstallDoneWithoutLaunch,
         {L"folders", L"install"},
         {},
         0},
        {"with a start",
         true,
         true,
         false,
         false,
         Outcome::Kind::Done,
         Step::InstallGameStarted,
         {L"folders", L"install"},
         {},
         1},
        {"with a restore by a new run",
         true,
         true,
         true,
         true,
         Outcome::Kind::HandedOver,
         Step::InstallDone,
         {L"folders", L"install"},
         {L"self"},
         0},
        {"with a restore that no new run took",
         true,
         true,
         true,
         false,
         Outcome::Kind::Done,
         Step::InstallDone,
         {L"folders", L"install"},
         {L"self"},
         0},
        {"an explicit install done without a launch",
         true,
         false,
         false,
         false,
         Outcome::Kind::Done,
         Step::ExplicitInstallDoneWithoutLaunch,
         {L"folders", L"install"},
         {},
         0,
         true},
        {"refused by the requirements",
         false,
         true,
         false,
         false,
         Outcome::Kind::Ended,
         Step::InstallEnded,
         {L"requirements"},
         {},
         0},
    };
    player_.lets_install_end = true;
    for (const auto& each : cases)
    {
        RegDeleteTreeByPath(kGameKey);
        DeleteFolderTree(player_.folder);
        DeleteFileW(kJournal);
        info_.flags = ToNumber(GameFlag::GetUserInstallPath);
        // Zero asks nothing of the machine, and the largest number is above any Windows version,
        // so the last case fails its requirements on every machine.
        info_.os_version = each.requirements_met ? 0 : UINT64_MAX;
        player_.seen.clear();
        player_.accepts_launch = each.accepts_launch;
        // Turns the requirements window into a stop. The other cases never show that window.
        player_.overrules_requirements = false;
        restarts_.clear();
        restart_taken_ = each.restart_taken;
        RunContext& run = MakeRun(LaunchMode::Install);
        // With a launch accepted, this asks for a new run in place of the game's start: "self" is
        // noted and no program is journaled. If no run takes it, the install still ends as Done.
        run.options.restore_requested = each.restore_requested;
        run.options.explicit_install = each.explicit_install;

        EXPECT_EQ(InstallFlow(run).Run().GetKind(), each.outcome) << each.name;
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        EXPECT_THAT(restarts_, ElementsAreArray(each.restarts)) << each.name;
        // With a count of 0, `Started` would be content at once and prove nothing, so it is asked
        // only when a start is expected.
        if (each.started != 0)
        {
            EXPECT_EQ(Started(each.started).size(), each.started) << each.name;
        }
        // Only the install that the requirements refused leaves no game behind, so that flag
        // doubles as the expected result.
        EXPECT_EQ(Exists(player_.folder + L"\\game.exe"), each.requirements_met) << each.name;
    }
}

// The game is started through the companion app and not directly, so the proof lies in the shell
// requests that the machine recorded and not in the journal.
TEST_F(Flows, AnInstallThatBroughtTheCompanionAppStartsTheGameThroughIt)
{
    PublishStartingGame();
    FakeMachine machine; // the companion app's install, and its start, go no further than the shell
    info_.flags = ToNumber(GameFlag::GetUserInstallPath) | ToNumber(GameFlag::InstallZorunVint);
    player_.lets_install_end = true;
    // Plays the companion app's own install: when the game's install ends, the program and the
    // record that leads to it are both there.
    player_.beside_install = [this] {
        Put(temp_ / L"Vint\\ZorunVint.exe", "MZ");
        RegSetValueByPath(L"HKLM\\Software\\Zorun\\ZorunVint", L"Executable", temp_ / L"Vint\\ZorunVint.exe");
    };
    RunContext& run = MakeRun(LaunchMode::Install);
    run.settled.token.Parse(L"plain-token");

    // `accepts_launch` is still false here. The start that is looked for below doesn't come from a
    // yes in the install window.
    EXPECT_EQ(InstallFlow(run).Run().GetKind(), Outcome::Kind::Done);
    std::vector<std::wstring> started;
    for (const ShellRequest& request : machine.ShellRequests())
        started.push_back(request.parameters);
    // Looks for each request anywhere in the list, so neither their order nor other requests
    // matter. The launch names the companion app as its game and carries the asked game inside its
    // argument, as -gamecode:150004.
    EXPECT_THAT(started,
                testing::Contains(testing::HasSubstr(Format(L"-mode:install -game:%u:0", kCompanionGameCode))));
    EXPECT_THAT(started, testing::Contains(testing::HasSubstr(
                             Format(L"-mode:launch -game:%u:0 -locale:KR -token:'plain-token' -passarg:'-gamecode:%u'",
                                    kCompanionGameCode, kCode))));
}

// After a patch, a command takes the place of the game's start. One that came in a link may only
// start a program within the game's folder, while the caller's own command is held to no such
// limit by these cases.
TEST_F(Flows, APatchIsFollowedByTheCallersOrALinksCommandInPlaceOfTheGame)
{
    InstallStartingGame();
    // Lies beside the game's program, so it reads the same game.json and ends at once too.
    Put(root_ + L"\\tool.exe", Contents(BuildFile(L"sandbox\\SampleGame.exe")));
    // The quotes are needed because the path has a space in it, in "Flowing Game". The argument
    // after it makes the tool's line in the journal recognizable.
    const std::wstring tool = L'"' + root_ + L"\\tool.exe\" -from-command";
    // A program that would start if it were tried, so the last case fails over where it lies and
    // not over what it is.
    const std::wstring elsewhere = temp_ / L"Elsewhere\\tool.exe";
    Put(elsewhere, Contents(BuildFile(L"sandbox\\SampleGame.exe")));
    Put(temp_ / L"Elsewhere\\game.json", R"({"stay": false})");
    const struct
    {
        const char* name;
        bool from_link;
        std::wstring command;
        Step step;
        std::vector<std::wstring> seen;
        std::wstring started; ///< A part of the command line that started, or nothing when nothing did.
    } cases[] = {
        {"the game, without a command", false, L"", Step::PatchGameStarted, {L"patch"}, L"game.exe"},
        {"the caller's command", false, tool, Step::PatchGameStarted, {L"patch"}, L"-from-command"},
        {"a link's command in the game's folder", true, tool, Step::PatchGameStarted, {L"patch"}, L"-from-command"},
        {"the caller's command that isn't there",
         false,
         L'"' + root_ + L"\\missing.exe\" -from-command",
         Step::PatchStartFailed,
         {L"patch", Summary(ErrorCode::GameStart)},
         L""},
        {"a link's command outside the game",
         true,
         L'"' + elsewhere + L'"',
         Step::PatchStartFailed,
         {L"patch", Summary(ErrorCode::GameStart)},
         L""},
    };
    // Anything but Done would end the flow at the patch window, before a command is looked at.
    player_.patch_ended = Outcome::Done();
    for (const auto& each : cases)
    {
        DeleteFileW(kJournal);
        player_.seen.clear();
        RunContext& run = MakeRun(LaunchMode::Patch);
        run.settled.patch_url = sandbox::Url(L"/www/");
        run.options.patch_command = each.command;
        run.options.from_link = each.from_link;

        // True in the two cases whose command doesn't run as well: the step and the summary report
        // that, and the patch itself remains Done.
        EXPECT_TRUE(PatchFlow(run).RunPatch().IsDone()) << each.name;
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        ASSERT_TRUE(player_.patched) << each.name;
        // The patch window gets the command word for word, even one that is refused afterwards.
        EXPECT_EQ(player_.patched->command, each.command) << each.name;
        if (!each.started.empty())
        {
            const std::vector<std::wstring> started = Started(1);
            ASSERT_EQ(started.size(), 1u) << each.name;
            EXPECT_THAT(started[0], testing::HasSubstr(each.started)) << each.name;
        }
        else
        {
            // The journal was deleted at the top of this pass, so its absence means that neither
            // the command nor the game itself was started instead.
            EXPECT_FALSE(Exists(kJournal)) << each.name;
        }
    }
}

// Every run gets the same settled patch address. The emergency patch has to pass it over for the
// game's own emergency address, and the update has to mark its patch as found at launch.
TEST_F(Flows, EachPatchVariantPatchesFromItsOwnPlaceAndStartsTheGame)
{
    InstallStartingGame();
    info_.emergency_patch_url = sandbox::Url(L"/emergency/");
    // An otherwise unused number, so finding it in the registry at the end can only come from the
    // emergency patch.
    info_.emergency_patch_version = 7;
    const std::wstring asked = sandbox::Url(L"/asked/");
    using Variant = Outcome (PatchFlow::*)();
    const struct
    {
        const char* name;
        LaunchMode mode;
        // A pointer to the member function that the case runs, called through the flow object in
        // the loop.
        Variant run;
        std::wstring from;
        PatchType type;
        Step step;
    } cases[] = {
        {"the emergency patch", LaunchMode::EmergencyPatch, &PatchFlow::RunEmergencyPatch, info_.emergency_patch_url,
         PatchType::Ordinary, Step::EmergencyPatchGameStarted},
        {"the update", LaunchMode::Update, &PatchFlow::RunUpdate, asked, PatchType::FoundAtLaunch,
         Step::UpdateGameStarted},
        {"a restore that completes", LaunchMode::Restore, &PatchFlow::RunRestore, asked, PatchType::Ordinary,
         Step::RestoreGameStarted},
    };
    player_.patch_ended = Outcome::Done();
    for (const auto& each : cases)
    {
        DeleteFileW(kJournal);
        player_.seen.clear();
        RunContext& run = MakeRun(each.mode);
        run.settled.patch_url = asked;

        PatchFlow flow(run);
        EXPECT_TRUE((flow.*each.run)().IsDone()) << each.name;
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAre(L"patch")) << each.name;
        ASSERT_TRUE(player_.patched) << each.name;
        // Compares the address, folder, type and command at once; the command is empty because the
        // run was given none.
        EXPECT_EQ(*player_.patched, (ScriptedRun::Patched{each.from, root_, each.type, L""})) << each.name;
        // The game's folder is filled in among the settled values, while the options keep what the
        // run was asked.
        EXPECT_EQ(run.settled.patch_folder, root_) << each.name;
        EXPECT_EQ(run.options.patch_folder, L"") << each.name;
        // Also waits for this case's program to write its line, so that it can't turn up in the
        // next case's journal.
        EXPECT_EQ(Started(1).size(), 1u) << each.name;
    }
    // Read after the update and the restore have run too, so neither of them clears or replaces
    // the recorded version.
    EXPECT_EQ(RegQueryValueByPath(kGameKey, std::wstring(game_value::kEmergencyPatchVersion)).Dword(), 7u);
}

// Runs four variants with two ends each. No case may borrow another variant's steps, start the
// game, or tell a failure a second time.
TEST_F(Flows, EachPatchVariantStoppedInItsWindowReportsItsOwnEnd)
{
    InstallStartingGame();
    info_.emergency_patch_url = sandbox::Url(L"/emergency/");
    using Variant = Outcome (PatchFlow::*)();
    const struct
    {
        LaunchMode mode;
        Variant run;
        FlowSteps steps;
    } variants[] = {
        {LaunchMode::Patch, &PatchFlow::RunPatch, kPatchSteps},
        {LaunchMode::EmergencyPatch, &PatchFlow::RunEmergencyPatch, kEmergencyPatchSteps},
        {LaunchMode::Restore, &PatchFlow::RunRestore, kRestoreSteps},
        {LaunchMode::Update, &PatchFlow::RunUpdate, kUpdateSteps},
    };
    // The same failure for every variant, so a difference between the steps can only come from the
    // variant.
    const Failure failed{.result = ErrorResult::WriteFile, .code = ErrorCode::Patch};
    for (const auto& each : variants)
    {
        for (const Outcome& ended : {Outcome::Ended(), Outcome(failed)})
        {
            DeleteFileW(kJournal);
            player_.seen.clear();
            player_.patch_ended = ended;
            RunContext& run = MakeRun(each.mode);
            run.settled.patch_url = sandbox::Url(L"/www/");

            PatchFlow flow(run);
            EXPECT_EQ((flow.*each.run)().GetKind(), ended.GetKind()) << ToNumber(each.mode);
            // For a failed restore this picks `kRestoreSteps.failed`, and for one that was
            // cancelled `kRestoreSteps.ended`.
            EXPECT_EQ(LastStep(), ended.IsFailed() ? each.steps.failed : each.steps.ended) << ToNumber(each.mode);
            EXPECT_EQ(run.failure_told, ended.IsFailed()) << "the window told it";
            EXPECT_THAT(player_.seen, ElementsAre(L"patch")) << ToNumber(each.mode);
            EXPECT_FALSE(Exists(kJournal)) << "no game starts";
        }
    }
}

// The game is the same in both passes, and only the server's maintenance differs. A launch that is
// stopped ends without a failure.
TEST_F(Flows, ALaunchPassesTheMaintenanceGateOrStopsThere)
{
    InstallStartingGame();
    // Maintenance comes first, so the second pass also shows that the gate opens again.
    for (const bool maintenance : {true, false})
    {
        if (maintenance)
            sandbox::Call("start_maintenance", {{L"game_code", kCode}});
        else
            sandbox::Call("end_maintenance", {{L"game_code", kCode}});
        player_.seen.clear();

        const Outcome launched = LaunchFlow(MakeRun(LaunchMode::Launch)).Run();
        EXPECT_EQ(launched.GetKind(), maintenance ? Outcome::Kind::Ended : Outcome::Kind::Done);
        EXPECT_EQ(LastStep(), maintenance ? Step::LaunchStoppedByMaintenance : Step::LaunchGameStarted);
        EXPECT_THAT(player_.seen, ElementsAreArray(maintenance ? std::vector<std::wstring>{L"maintenance"}
                                                               : std::vector<std::wstring>{}));
    }
    // The journal isn't cleared between the passes, so a single line for both of them means that
    // the stopped launch started nothing.
    EXPECT_EQ(Started(1).size(), 1u);
}

TEST_F(Flows, ALaunchWithoutATicketEndsWithoutAFault)
{
    InstallStartingGame();
    // The request succeeds, but the object that it brings is empty, so there is no ticket to
    // launch with.
    sandbox::Call("answer_tickets", {{L"status", 200}, {L"body", L"{}"}});
    RunContext& run = MakeRun(LaunchMode::Launch);
    run.settled.token.Parse(LR"(SIGNIN:{"webtoken":"a:b","gid":"7"})");

    // Ended and not Failed: the player sees no window, and no program starts.
    EXPECT_EQ(LaunchFlow(run).Run().GetKind(), Outcome::Kind::Ended);
    EXPECT_EQ(LastStep(), Step::LaunchNotStarted);
    EXPECT_THAT(player_.seen, ElementsAre());
    EXPECT_FALSE(Exists(kJournal));
}

// Apart from the silent case, every run tries to restart the launcher, whether the player gave up
// or the recover worked or failed. When that restart isn't taken, one more box says so.
TEST_F(Flows, ARecoverTellsWhatItFoundAndRestartsTheLauncher)
{
    InstallStartingGame();
    const std::wstring not_needed = L"box " + Format(LoadString(Text::RecoverNotNeeded), L"Flowing Game");
    const std::wstring restart_failed = L"box " + LoadString(Text::RestartFailed);
    const std::wstring recover_failed = L"box " + LoadString(Text::RecoverFailed);
    using enum RecoverChoice;
    const struct
    {
        const char* name;
        bool stealth;
        RecoverChoice choice;
        bool games_own_module; ///< The game ships a file of a launcher module's name, which the recover can't replace.
        bool restart_taken;
        Outcome::Kind outcome;
        Step step;
        std::vector<std::wstring> seen;
        std::vector<std::wstring> restarts;
    } cases[] = {
        // clang-format off
        {"silently, of an installed game", true, GiveUp, false, false, Outcome::Kind::Done, Step::None,
         {not_needed}, {}},
        {"the player gives up", false, GiveUp, false, true, Outcome::Kind::Ended, Step::RecoverEnded,
         {L"recover confirm"}, {L"elevated"}},
        {"and no launcher restarts", false, GiveUp, false, false, Outcome::Kind::Ended, Step::RecoverEnded,
         {L"recover confirm", restart_failed}, {L"elevated"}},
        {"the game is recorded again", false, Recover, false, true, Outcome::Kind::Done, Step::RecoverDone,
         {L"recover confirm"}, {L"elevated"}},
        {"the launcher's modules can't go beside it", false, Recover, true, true, Outcome::Kind::Failed,
         Step::RecoverFailed, {L"recover confirm", recover_failed}, {L"elevated"}},
        // clang-format on
    };
    for (const auto& each : cases)
    {
        // The silent case expects that no step is reported, which shows only if none is left over.
        CQELLogReporter::GetInstance().SetStep(Step::None);
        player_.seen.clear();
        player_.recover_choice = each.choice;
        restarts_.clear();
        restart_taken_ = each.restart_taken;
        RunContext& run = MakeRun(LaunchMode::Recover);
        run.options.stealth = each.stealth;
        run.options.game_folder = root_;
        // Sets up the clash by putting a file with a launcher module's name in the game's folder
        // before the flow runs. It stays there, so this case has to remain the last.
        if (each.games_own_module)
        {
            Put(root_ + L"\\QELDll.dll", "the game's own");
            // A copy, so the added flag affects this run alone. The run's game is replaced because
            // `MakeRun` has already built it from `info_`.
            CQELGameInfo info = info_;
            info.flags = ToNumber(GameFlag::UseQelUninstall);
            run.game = CGame(info);
        }

        const Outcome recovered = RunRecoverFlow(run);
        EXPECT_EQ(recovered.GetKind(), each.outcome) << each.name;
        EXPECT_EQ(LastStep(), each.step) << each.name;
        // Holds both ways: a failure is marked as told because the flow showed its box, and a run
        // that didn't fail isn't marked.
        EXPECT_EQ(run.failure_told, recovered.IsFailed()) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        EXPECT_THAT(restarts_, ElementsAreArray(each.restarts)) << each.name;
    }
}

// One fixture goes through two setups in a row: the web install puts the game in the chosen
// folder, and the manual patch then finds it installed there.
TEST_F(Flows, ASetupInstallsFromTheWebOrPatchesTheInstalledGame)
{
    PublishStartingGame();
    player_.lets_install_end = true;
    info_.flags = ToNumber(GameFlag::GetUserInstallPath);
    Put(temp_ / L"launcher\\QELNote.txt", "the launcher's own");
    // The caller passes only what differs between the kinds, such as the source folder, and the
    // shared entries are added behind it.
    const auto pack = [&](const std::wstring& program, const wchar_t* kind, JsonObject more) {
        more.insert(more.end(), {{L"host", BuildFile(L"bin\\QELSetup.exe")},
                                 {L"output", program},
                                 {L"game_code", kCode},
                                 {L"launcher", temp_ / L"launcher"},
                                 {L"kind", kind}});
        sandbox::Call("pack_setup_program", std::move(more));
    };
    const std::wstring installer = temp_ / L"web.exe";
    // No source is packed: the game's files come from the served package.
    pack(installer, L"web_install", {});
    RunContext& web = MakeRun(LaunchMode::Setup);
    web.options.setup = ReadSetupBlock(installer);
    web.options.setup_path = installer;
    EXPECT_EQ(SetupFlow(web).Run().GetKind(), Outcome::Kind::Done);
    EXPECT_THAT(player_.seen, ElementsAre(L"folders", L"install"));
    EXPECT_EQ(LastStep(), Step::None) << "the web install's own run reports";
    EXPECT_EQ(Contents(player_.folder + L"\\game.json"), R"({"stay": false})");

    const std::wstring program = temp_ / L"patch.exe";
    // The added "fixed" entry tells the patch's file apart from the installed one in the checks at
    // the end.
    PutTree(temp_ / L"fix", {{L"game.json", R"({"stay": false, "fixed": true})"}});
    pack(program, L"manual_patch", {{L"source", temp_ / L"fix"}});
    player_.seen.clear();
    // Replaces the run that `web` refers to, so `web` can't be used from here on.
    RunContext& patch = MakeRun(LaunchMode::Setup);
    patch.options.setup = ReadSetupBlock(program);
    patch.options.setup_path = program;
    patch.options.stealth = true; // which is for installs: a manual patch shows its window all the same
    EXPECT_EQ(SetupFlow(patch).Run().GetKind(), Outcome::Kind::Done);
    EXPECT_THAT(player_.seen, ElementsAre(L"install"));
    // It waits where the next patch takes it from.
    EXPECT_EQ(Contents(temp_ / L"downloads\\150004\\manual\\game.json"), R"({"stay": false, "fixed": true})");
    // The installed file is unchanged: this setup leaves the fix in the download folder and
    // doesn't apply it.
    EXPECT_EQ(Contents(player_.folder + L"\\game.json"), R"({"stay": false})");
}

// The package installs well, but its program can't run. The setup stays Done, and yet the player
// is told and the reporter counts a failure.
TEST_F(Flows, AWebSetupTellsWhyTheGameThatItInstalledDidntStart)
{
    PutTree(temp_ / L"source", {{L"game.exe", "MZ, and no program"}});
    sandbox::Call("pack_package", {{L"source", temp_ / L"source"}, {L"output", temp_ / L"www\\game.zip"}});
    sandbox::ServeFolder(L"/www", temp_ / L"www");
    player_.lets_install_end = true;
    // Answers the question about starting the game, without which no start would be tried.
    player_.box_answers = {Answer::Confirm};
    info_.flags = ToNumber(GameFlag::GetUserInstallPath) | ToNumber(GameFlag::ExecuteAfterLocalInstall);
    const std::wstring installer = temp_ / L"web.exe";
    Put(temp_ / L"launcher\\QELNote.txt", "the launcher's own");
    sandbox::Call("pack_setup_program", {{L"host", BuildFile(L"bin\\QELSetup.exe")},
                                         {L"output", installer},
                                         {L"game_code", kCode},
                                         {L"launcher", temp_ / L"launcher"},
                                         {L"kind", L"web_install"}});
    RunContext& run = MakeRun(LaunchMode::Setup);
    run.options.setup = ReadSetupBlock(installer);
    run.options.setup_path = installer;

    EXPECT_EQ(SetupFlow(run).Run().GetKind(), Outcome::Kind::Done) << "its install did its work";
    EXPECT_THAT(player_.seen, ElementsAre(L"folders", L"install", L"box " + LoadString(Text::StartAfterSetupQuestion),
                                          Summary(ErrorCode::GameStart)));
    EXPECT_TRUE(CQELLogReporter::GetInstance().HasFailed()) << "so its log stays";
}

// Covers a companion app that starts, one that can't be started, and one that isn't there and
// whose install is closed. In the last two a web page is opened in its place.
TEST_F(Flows, TheCompanionFlowStartsTheCompanionAppForTheAskedGame)
{
    FakeMachine machine;                                          // no browser opens
    const std::wstring key = L"HKLM\\Software\\Zorun\\ZorunVint"; // where the companion app says it is
    // Gives the server a companion game with a web address as its target, from which a page can be
    // opened.
    sandbox::Call("publish_sample_game", {{L"game_code", kCompanionGameCode},
                                          {L"name", L"Companion"},
                                          {L"executable_file_name", L"game.exe"},
                                          {L"shortcut_default_target", sandbox::Url(L"/companion")}});
    const struct
    {
        const char* name;
        bool installed;
        Outcome::Kind outcome;
        Step step;
        std::vector<std::wstring> seen;
        std::ptrdiff_t opened;                  ///< Web pages
        const wchar_t* program = L"\\game.exe"; ///< Where an installed companion app is.
    } cases[] = {
        {"installed", true, Outcome::Kind::Done, Step::CompanionGameStarted, {}, 0},
        {"its program can't start, even through the shell",
         true,
         Outcome::Kind::Failed,
         Step::CompanionFailed,
         {L"box " + LoadString(Text::CompanionFailed)},
         1,
         L"\\broken.exe"},
        {"not there, and its install closed",
         false,
         Outcome::Kind::Ended,
         Step::CompanionNotStarted,
         {L"install", L"box " + LoadString(Text::CompanionFailed)},
         1},
    };
    // The machine records starts of programs as well, so only requests whose file begins with http
    // are counted as pages.
    const auto pages_opened = [&machine] {
        return std::ranges::count_if(machine.ShellRequests(),
                                     [](const ShellRequest& request) { return request.file.starts_with(L"http"); });
    };
    for (const auto& each : cases)
    {
        // Runs in every pass, as it also clears the journal that the checks below read.
        InstallStartingGame();
        RegDeleteTreeByPath(key);
        // The machine keeps its requests over all the cases, so only the difference belongs to
        // this one.
        const auto pages_before = pages_opened();
        Put(root_ + L"\\broken.exe", "MZ, and no program");
        // Denies the shell in the failing case alone, so that the second way to start a program
        // fails as well.
        machine.shell_error = each.outcome == Outcome::Kind::Failed ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
        // The record is there in every case. What makes the companion app count as missing is that
        // its program doesn't exist.
        RegSetValueByPath(key, L"Executable", root_ + (each.installed ? each.program : L"\\missing.exe"));
        player_.seen.clear();
        RunContext& run = MakeRun(LaunchMode::CompanionLaunch);
        // A recognizable value: the flow runs another game's start along the way and has to leave
        // the caller's options as they were.
        run.options.service = 3;

        EXPECT_EQ(CompanionFlow(run).Run().GetKind(), each.outcome) << each.name;
        EXPECT_EQ(run.options.game_code, kCode) << "what the run was asked stays as asked";
        EXPECT_EQ(run.options.service, 3u);
        EXPECT_EQ(run.options.pass_argument, L"");
        EXPECT_EQ(LastStep(), each.step) << each.name;
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen)) << each.name;
        EXPECT_EQ(pages_opened() - pages_before, each.opened) << each.name;
        if (each.outcome == Outcome::Kind::Done)
        {
            const std::vector<std::wstring> started = Started(1);
            ASSERT_EQ(started.size(), 1u);
            // The program that runs is the companion app, and it is told which game to go on to:
            // -gamecode:150004 -launchgame.
            EXPECT_THAT(started[0], testing::HasSubstr(Format(L"-gamecode:%u -launchgame", kCode)));
        }
    }
}

// The run's own mode is Patch in every case, so the expected steps can only follow from the mode
// that was asked for.
TEST_F(Flows, APreCheckThatFailsEndsTheStepsOfTheAskedMode)
{
    const struct
    {
        LaunchMode asked;
        bool explicit_install;
        Step step;
    } cases[] = {
        {LaunchMode::Install, false, Step::InstallFailed},
        {LaunchMode::Install, true, Step::ExplicitInstallFailed},
        {LaunchMode::EmergencyPatch, false, Step::EmergencyPatchFailed},
        {LaunchMode::Setup, false, Step::SetupFailed},
        {LaunchMode::Launch, false, Step::LaunchStartFailed},
        {LaunchMode::Patch, false, Step::None},
    };
    for (const auto& each : cases)
    {
        // A step that no case expects. For an asked patch the result has to be None, so the old
        // step must be cleared and not just left alone.
        CQELLogReporter::GetInstance().SetStep(Step::PatchDone);
        player_.seen.clear();
        RunContext& run = MakeRun(LaunchMode::Patch); // the checks may have changed the mode
        run.options.explicit_install = each.explicit_install;

        ReportPreChecksFailed(run, each.asked, RunFailure(ErrorCode::Install, ErrorResult::GridV5Unavailable));
        EXPECT_EQ(LastStep(), each.step) << ToNumber(each.asked);
        EXPECT_THAT(player_.seen, ElementsAre(Summary(ErrorCode::Install))) << ToNumber(each.asked);
    }
}

// Takes each failing run through the whole path, from the checks and the flow to the telling and
// the closing of the log. However it fails, there is one window, or none in the silent web setup,
// and the log holds the error.
TEST_F(Flows, EveryRunThatFailsBeforeItsFirstWindowIsToldOnceAndKeepsItsLog)
{
    using enum LaunchMode;
    using SetUp = std::function<void(CQELGameInfo & info, RunContext & run)>;
    const SetUp installed = [this](CQELGameInfo&, RunContext&) { InstallGame(); };
    // The inner function keeps its own copy of the location, because it is called long after this
    // one has returned.
    const auto patching_from = [](std::wstring location) -> SetUp {
        return [location](CQELGameInfo&, RunContext& run) { run.options.patch_url = run.settled.patch_url = location; };
    };
    // The kind goes into the setup block and the flags into the game, so one helper serves both
    // package and web setups.
    const auto setup_of_kind = [](uint32_t kind, uint32_t flags) -> SetUp {
        return [kind, flags](CQELGameInfo& info, RunContext& run) {
            info.flags = flags;
            run.options.setup = SetupBlock{.game_code = kCode, .flags = kind};
        };
    };
    const uint32_t terms = ToNumber(GameFlag::UseStipulation);
    const struct
    {
        const char* name;
        LaunchMode mode;
        SetUp set_up;
        std::wstring seen; ///< The one box or window that tells the failure; none in a silent run.
        // Looked for as a number in the log, so a silent run's failure is checked as well.
        ErrorCode code;
    } cases[] = {
        {"a launch whose program can't start", Launch, installed, Summary(ErrorCode::GameStart), ErrorCode::GameStart},
        {"an install whose download library is missing", Install,
         [](CQELGameInfo& info, RunContext&) { info.setup_file_url = sandbox::Url(L"/www/game.vlm"); },
         Summary(ErrorCode::Install), ErrorCode::Install},
        {"a patch without the game's folder", Patch, patching_from(sandbox::Url(L"/www/")),
         Summary(ErrorCode::GameFolderMissing), ErrorCode::GameFolderMissing},
        {"a link's patch from elsewhere", Patch,
         [&](CQELGameInfo& info, RunContext& run) {
             // Both helpers are needed: the game has to be installed, or the run would fail over
             // its missing folder before the address mattered.
             installed(info, run);
             patching_from(L"https://elsewhere.example/")(info, run);
             run.options.from_link = true;
         },
         Summary(ErrorCode::Patch), ErrorCode::Patch},
        {"an emergency patch without the game's folder",
         EmergencyPatch,
         {},
         Summary(ErrorCode::GameFolderMissing),
         ErrorCode::GameFolderMissing},
        {"a restore without a location", Restore, installed, Summary(ErrorCode::RestoreLocation),
         ErrorCode::RestoreLocation},
        {"a silent recover where no game is", Recover,
         [](CQELGameInfo&, RunContext& run) { run.options.stealth = true; },
         L"box " + LoadString(Text::RecoverNoExecutable), ErrorCode::Recover},
        {"an update without the game's folder", Update, patching_from(sandbox::Url(L"/www/")),
         Summary(ErrorCode::GameFolderMissing), ErrorCode::GameFolderMissing},
        {"a package setup whose terms can't be shown", Setup, setup_of_kind(0, terms),
         Summary(ErrorCode::TermsUnavailable), ErrorCode::TermsUnavailable},
        {"a web setup whose terms can't be shown", Setup, setup_of_kind(setup_flag::kWebInstall, terms),
         Summary(ErrorCode::TermsUnavailable), ErrorCode::TermsUnavailable},
        {"a web setup without a folder for the game", Setup,
         [&](CQELGameInfo& info, RunContext& run) {
             setup_of_kind(setup_flag::kWebInstall, 0)(info, run);
             info.default_install_root_path = L"Games\\Flowing"; // relative, so no folder
         },
         Summary(ErrorCode::Install), ErrorCode::Install},
        {"a silent web setup without a folder for the game", Setup,
         [&](CQELGameInfo& info, RunContext& run) {
             setup_of_kind(setup_flag::kWebInstall, 0)(info, run);
             info.default_install_root_path = L"Games\\Flowing";
             run.options.stealth = true;
         },
         L"", ErrorCode::Install},
        {"a companion app that the publisher doesn't know", CompanionLaunch, installed,
         L"box " + LoadString(Text::CompanionFailed), ErrorCode::Initialization},
    };
    // With no address to restore from, the launch of a broken program has to fail here and not
    // hand over to a new run.
    sandbox::Call("set_patch_url", {{L"game_code", kCode}, {L"url", L""}});
    player_.terms = TermsAnswer::Unavailable;
    const std::wstring log = temp_ / L"QEL.log";
    for (const auto& each : cases)
    {
        RegDeleteTreeByPath(kGameKey);
        player_.seen.clear();
        // Every case writes to the same path, which lies in the temporary folder and can be read
        // once the run has closed it.
        CQELLog::GetInstance().Open(log);
        std::optional<FakeMachine> machine; // where the flow opens a page, no browser does
        if (each.mode == CompanionLaunch)
            machine.emplace();
        RunContext& run = MakeRun(each.mode);
        // The setups change this copy, so a relative folder or a flag from one case doesn't reach
        // the next.
        CQELGameInfo info = info_;
        // One case has no setup at all, and calling an empty `std::function` throws.
        if (each.set_up)
            each.set_up(info, run);
        // Comes after the setup, so the run sees the details that the case has changed and not
        // those that `MakeRun` used.
        run.game = CGame(info);

        const PreChecked checked = RunPreChecks(run);
        // The flow runs only if the checks passed. Otherwise their outcome goes to the same
        // telling, which is why a failure from either place is told once.
        const RunEnd end = TellRunEnd(run, checked.outcome.IsDone() ? RunModeFlow(run) : checked.outcome);
        // Has to come before the log is read below. A run that failed keeps its file, and the
        // check depends on that.
        CloseRunLog(end);
        EXPECT_FALSE(end.succeeded) << each.name;
        // An empty expectation means no window at all, not one window with an empty line.
        EXPECT_THAT(player_.seen, ElementsAreArray(each.seen.empty() ? std::vector<std::wstring>{}
                                                                     : std::vector<std::wstring>{each.seen}))
            << each.name;
        // A missing log is read as empty text, so it fails this check with the case's name.
        EXPECT_THAT(Exists(log) ? Contents(log) : std::string(),
                    testing::HasSubstr("The run failed : error " + std::to_string(static_cast<int32_t>(each.code))))
            << each.name;
        // Moves the log off the temporary folder, so the process-wide logger doesn't go on
        // pointing there.
        CQELLog::GetInstance().OpenDefault();
    }
}

} // namespace
} // namespace qel::test
