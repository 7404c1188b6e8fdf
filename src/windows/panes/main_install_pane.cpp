/*
 * The window polls a running install and shows its phase, stage and sizes. Start sets a timer, and
 * each OnPoll reads the manager's phase, calls EnterPhase when it has changed, and refreshes the
 * progress while installing. The endings stop the timer, then show the result or close the window.
 * QueryClose decides whether the window may go, and StopJob cancels a job that isn't over. Start
 * must come before the others, since they use the manager it stores.
 */
#include "windows/panes/main_install_pane.h"

#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "ui/controls/qel_main_progress_ctrl.h"

#include <algorithm>

namespace qel {
namespace {

constexpr uint32_t kAlmostDonePercent = 99;

// A stage that isn't listed leaves the header as it was.
constexpr std::pair<Stage, Text> kStageTexts[] = {
    {Stage::Starting, Text::InstallStarting},
    {Stage::Installing, Text::InstallUnpacking},
    {Stage::InstallingLauncher, Text::InstallLauncherFiles},
    {Stage::ReadingCabinetInfo, Text::InstallReadingList},
    {Stage::DeletingInstallFolder, Text::InstallEmptyingFolder},
    {Stage::Downloading, Text::InstallDownloading},
    {Stage::Verifying, Text::Verifying},
};

// The three phases after which there is nothing left to cancel.
bool IsOver(InstallPhase phase)
{
    return phase == InstallPhase::Completed || phase == InstallPhase::GaveUp || phase == InstallPhase::Failed;
}

} // namespace

void CMainInstallPane::Start(InstallManager& manager, bool show_failure)
{
    manager_ = &manager;
    show_failure_ = show_failure;
    ShowProgress(0, 0);
    ShowButtons(ButtonRow::Cancel);
    SetHeaderText(Text::InstallPreparing);
    // The cookie 0 makes CMainPane::OnTimer pass the ticks on to OnPoll. The manager is stored by
    // then, as the first poll needs it.
    timer_ = SetTimer(0, kPollInterval);
    Log(L"Install Pane Start");
}

void CMainInstallPane::OnPoll(TimerId, uint32_t)
{
    AnswerQuestionOf(*manager_);
    const InstallPhase phase = manager_->Phase();
    // An open cancel question has lost its point once the install is over or with the companion
    // app. It is withdrawn, and the phase waits for a later poll, when the question has gone.
    // shown_phase_ is still the old one, so the change isn't lost.
    if ((IsOver(phase) || phase == InstallPhase::CompanionApp) && WithdrawQuestion())
        return;

    // Stored before EnterPhase runs, so each change is handled once even if a message box in there
    // lets the timer tick again.
    if (std::exchange(shown_phase_, phase) != phase)
        EnterPhase(phase);
    if (phase == InstallPhase::Installing)
        ShowInstallProgress();
}

void CMainInstallPane::EnterPhase(InstallPhase phase)
{
    // These two phases have no measured progress, so the line runs as a marquee. Any other phase
    // stops it.
    auto* line = FindChild<CQelMainProgressCtrl>(L"progress_insttotal");
    if (line && (phase == InstallPhase::Prerequisites || phase == InstallPhase::CompanionApp))
        line->StartMarquee();
    else if (line && line->IsMarqueeOn())
        line->StopMarquee();
    ShowPercentageText(phase != InstallPhase::Prerequisites);

    switch (phase)
    {
    case InstallPhase::Prerequisites:
        return SetHeaderText(Text::InstallPrerequisites);
    case InstallPhase::CompanionApp:
        ShowChild(L"txt_size", false);
        SetPercentage(kAlmostDonePercent);
        return SetHeaderText(Text::InstallCompanionApp);
    case InstallPhase::Completed:
        return OnInstalled();
    case InstallPhase::Failed:
        return OnFailed();
    case InstallPhase::GaveUp:
        KillTimer(timer_);
        return RequestClose();
    default:
        // Forgets the stage, so that the next one sets the header again even if it is the same as
        // before another phase replaced the text.
        shown_stage_.reset();
    }
}

void CMainInstallPane::ShowInstallProgress()
{
    const InstallProgress progress = manager_->GetProgress();
    // True means that the report was enough, and this window's stage, bar and sizes stay as they
    // are.
    if (Companion().ReportInstallProgress(progress))
        return;

    ShowInstallStage(progress.stage);
    ShowProgress(progress.percent, progress.permille);
    ShowSizes(progress.done_bytes, progress.total_bytes);
}

void CMainInstallPane::ShowInstallStage(Stage stage)
{
    // Once for each change, listed or not: the reporter and the companion app have nothing to learn from a repeat.
    if (std::exchange(shown_stage_, stage) == stage)
        return;

    CQELLogReporter::GetInstance().SetProgress(stage);
    if (const auto* row = std::ranges::find(kStageTexts, stage, &std::pair<Stage, Text>::first);
        row != std::end(kStageTexts))
        SetHeaderText(row->second);
}

void CMainInstallPane::OnInstalled()
{
    // The phase is final, so there is nothing more to poll.
    KillTimer(timer_);
    SetEnding(Ending::Succeeded);
    ShowProgress(kFullPercent, CQelMainProgressCtrl::kFull);
    if (auto* line = FindChild<CQelMainProgressCtrl>(L"progress_insttotal"))
        line->StopSlide();

    for (const wchar_t* control : {L"txt_headermsg", L"txt_percentage", L"txt_size"})
        ShowChild(control, false);
    // Game code 0 stands for the launcher itself.
    SetText(L"txt_completemsg", manager_->Game().GameCode() != 0 ? Text::GameInstalled : Text::LauncherInstalled);
    ShowChild(L"txt_completemsg");
    ShowChild(L"install_complete_logo");
    ShowButtons(manager_->LaunchOffered() ? ButtonRow::Start : ButtonRow::Close);
    SetFrameTitle(Text::InstalledTitle);

    // With the companion app connected the window closes at once, without flash or balloon, and
    // QueryClose then lets it go unasked.
    if (IsCompanionConnected())
        return RequestClose();
    // A mini pane has no button row to wait for, so it accepts the launch and closes by itself.
    if (IsMini())
        return CompleteAndClose();

    // Flashes until the window comes to the foreground.
    FLASHWINFO flash{sizeof(flash), FrameWindow(), FLASHW_ALL | FLASHW_TIMERNOFG};
    FlashWindowEx(&flash);
    ShowBalloon();
}

void CMainInstallPane::OnFailed()
{
    KillTimer(timer_);
    SetEnding(Ending::Failed);

    const ErrorResult error = manager_->LastError().result;
    ShowFailedState(error == ErrorResult::BadParameter    ? Text::InstallBadParameter
                    : error == ErrorResult::JobNotStarted ? Text::InstallBusy
                                                          : Text::InstallFailed);
    // The header shows the failure in any case; only the dialog depends on show_failure_. What the
    // dialog returns is recorded with the manager, and the close is requested after that.
    if (const qel::Outcome outcome = manager_->GetOutcome(); show_failure_ && outcome.IsFailed())
        manager_->RecordTold(ShowFailure(outcome.Why()));
    RequestClose();
}

bool CMainInstallPane::IsFromSetupProgram() const
{
    return manager_->IsLocalInstall() || manager_->Params().install_type == InstallType::WebVariant;
}

void CMainInstallPane::ShowBalloon()
{
    const CGame& game = manager_->Game();
    // Replaced as text, since the game's name may hold a "%" of its own.
    const std::wstring installed = ReplaceAll(LoadString(Text::BalloonInstalled), L"%1", game.GetDisplayName());
    const std::wstring tip = LoadString(Text::BalloonTip);
    if (IsFromSetupProgram())
        tray_.Show(FrameWindow(), game.GameCode() != 0 ? installed : LoadString(Text::BalloonLauncherInstalled), {},
                   tip);
    else
        tray_.Show(FrameWindow(), LoadString(Text::BalloonClickToStart), installed, tip);
}

void CMainInstallPane::OnTrayNotify(UINT notification)
{
    if (notification == NIN_BALLOONTIMEOUT || notification == NIN_BALLOONUSERCLICK)
        tray_.Remove();
    // Only a click on the balloon goes on from here, and only after OnInstalled has set the ending
    // to Succeeded.
    if (notification != NIN_BALLOONUSERCLICK || !HasSucceeded())
        return;

    // Matches the two texts of ShowBalloon: after a setup program the click brings up the window,
    // otherwise it starts the game as the balloon promises.
    if (IsFromSetupProgram())
        SetForegroundWindow(FrameWindow());
    else
        CompleteAndClose();
}

void CMainInstallPane::CompleteAndClose()
{
    // Accepted before closing, so that QueryClose doesn't ask about the start again.
    manager_->AcceptLaunch();
    Close(Answer::Confirm);
}

bool CMainInstallPane::QueryClose()
{
    const InstallPhase phase = manager_->Phase();
    // Tested first: during this phase the window stays, even with the companion app connected.
    if (phase == InstallPhase::CompanionApp)
        return false;
    if (IsCompanionConnected())
        return true;
    if (!IsOver(phase))
        return ConfirmCancel(Text::CancelInstallQuestion);
    // Read from left to right, the question comes up only after a successful install whose launch
    // was offered and not yet accepted. Every other ending closes without it.
    return !manager_->Succeeded() || !manager_->LaunchOffered() || manager_->LaunchAccepted() || OfferGameStart();
}

/// False when the player would rather keep the window.
bool CMainInstallPane::OfferGameStart()
{
    const Answer answer = Ask(LoadString(Text::StartGameNowQuestion), Buttons::StartOrClose);
    if (answer == Answer::Confirm)
        manager_->AcceptLaunch();
    // Three outcomes: Confirm starts the game and closes, Cancel keeps the window, and any other
    // answer closes without starting.
    return answer != Answer::Cancel;
}

void CMainInstallPane::StopJob()
{
    KillTimer(timer_);
    // A finished job keeps its result and its header.
    if (IsOver(manager_->Phase()))
        return;

    SetHeaderText(Text::InstallStopping);
    manager_->Cancel();
}

} // namespace qel
