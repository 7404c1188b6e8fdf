#include "windows/panes/main_patch_pane.h"

#include "engine/facade/job_facades.h"
#include "foundation/log/log.h"
#include "foundation/process/find_process.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/process.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::pair<Text, Text> kRestoreWording[] = {
    {Text::PatchBadParameter, Text::RestoreBadParameter},
    {Text::PatchBusy, Text::RestoreBusy},
    {Text::PatchStarting, Text::RestoreStarting},
    {Text::PatchListRead, Text::RestoreListRead},
    {Text::PatchApplying, Text::RestoreApplying},
    {Text::PatchDone, Text::RestoreDone},
    {Text::PatchFailed, Text::RestoreFailed},
    {Text::PatchCancelled, Text::RestoreCancelled},
    {Text::PatchApplyingAgain, Text::RestoreApplyingAgain},
};

CQELLogReporter& Reporter()
{
    return CQELLogReporter::GetInstance();
}

std::optional<Text> DescribeStage(const JobProgress& progress)
{
    switch (progress.stage)
    {
    case Stage::Starting:
        return Text::PatchStarting;
    case Stage::FileListDownloaded:
        return Text::PatchListRead;
    case Stage::CheckingFiles:
        return Text::PatchChecking;
    case Stage::Downloading:
        return progress.retrying ? Text::PatchDownloadingAgain : Text::PatchDownloading;
    case Stage::Applying:
        return progress.retrying ? Text::PatchApplyingAgain : Text::PatchApplying;
    case Stage::Verifying:
        return Text::Verifying;
    default:
        return std::nullopt;
    }
}

void LogGameProcess(const std::wstring& command)
{
    const std::wstring name = GetFileName(GetCommandProgram(command));
    if (name.empty())
        return;

    const DWORD id = FindProcessIdByName(name);
    Log(L"Find Process (%s) : %s, ID(%u)", name, id ? L"Exist" : L"Not Exists", id);
}

std::vector<CFindProcess::ProcessEntry> ProcessesIn(const std::wstring& folder)
{
    return CFindProcess::GetInstance().FindProcessesInFolder(WithTrailingBackslash(folder));
}

void LogRunningProcesses(const std::wstring& folder)
{
    const auto processes = ProcessesIn(folder);
    if (!processes.empty())
        Log(L"Running Processes...");
    for (const auto& process : processes)
        Log(L"%s", process.path);
}

} // namespace

CMainPatchPane::~CMainPatchPane()
{
    EndWorker();
}

Text CMainPatchPane::ForReason(Text text) const
{
    const auto* row = std::ranges::find(kRestoreWording, text, &std::pair<Text, Text>::first);
    return order_->reason == PatchReason::Restore && row != std::end(kRestoreWording) ? row->second : text;
}

void CMainPatchPane::Start(PatchManager& manager, const PatchOrder& order)
{
    manager_ = &manager;
    order_.emplace(order);
    ShowButtons(ButtonRow::Cancel);
    if (manager.HasStarted())
    {
        LogGameProcess(order.command);
        ShowProgress(0, 0);
        timer_ = SetTimer(0, kPollInterval);
        return;
    }

    const qel::Outcome refused = manager.GetOutcome();
    told_ = refused.Why();
    const ErrorResult result = refused.Why().result;
    Refuse(result == ErrorResult::JobNotStarted  ? Text::PatchBusy
           : result == ErrorResult::BadParameter ? Text::PatchBadParameter
                                                 : Text::PatchFailed);
}

void CMainPatchPane::Refuse(Text header)
{
    SetEnding(Ending::Failed);
    ShowPercentageText(false);
    ShowFailedState(ForReason(header));
    ShowButtons(ButtonRow::Close);

    // Nobody could close a window that doesn't show, or that shows only a page.
    if (IsCompanionConnected() || GetWebView())
        RequestClose();
}

void CMainPatchPane::EndWorker()
{
    if (manager_)
        manager_->Stop();
}

void CMainPatchPane::OnPoll(TimerId, uint32_t)
{
    // One tick after a success, so that the full bar has been seen.
    if (HasSucceeded())
    {
        KillTimer(timer_);
        return RequestClose();
    }

    // In this order: once the worker has gone, the progress is its last word.
    const bool over = !manager_->IsRunning();
    const JobProgress progress = GetJobProgress();
    ShowPatchStage(progress);
    ShowPatchProgress(progress, Companion().ReportPatchProgress(progress));
    if (over && !WithdrawQuestion())
        OnEnded(progress.stage);
}

void CMainPatchPane::ShowPatchProgress(const JobProgress& progress, bool)
{
    const uint32_t permille = GetPatchProgressPermille(progress);
    ShowSizes(progress.done_bytes, progress.total_bytes);
    ShowProgress(permille / kPermillePerPercent, permille);
}

void CMainPatchPane::ShowPatchStage(const JobProgress& progress)
{
    // Once for each change, as the install's window does.
    if (std::exchange(shown_stage_, progress.stage) == progress.stage)
        return;

    Reporter().SetProgress(progress.stage);
    if (const std::optional<Text> text = DescribeStage(progress))
        SetHeaderText(ForReason(*text));
}

void CMainPatchPane::OnEnded(Stage stage)
{
    EndWorker();
    const qel::Outcome outcome = manager_->GetOutcome();
    if (outcome.IsDone())
        return OnPatched();

    KillTimer(timer_);
    SetEnding(Ending::Failed);
    if (stage == Stage::Cancelled)
    {
        SetHeaderText(ForReason(Text::PatchCancelled));
        if (!IsCompanionConnected() && !GetWebView())
            return;
    }
    else if (const std::vector<SizeShortage> shortages = GetPatchSizeList(); !shortages.empty())
    {
        Dialogs().ShowPatchDriveLack(FrameWindow(), shortages);
    }
    else if (outcome.IsFailed())
    {
        OnFailed(outcome.Why());
    }
    RequestClose();
}

void CMainPatchPane::OnPatched()
{
    SetEnding(Ending::Succeeded);
    SetHeaderText(ForReason(Text::PatchDone));
    ShowButtons(ButtonRow::Start);
}

void CMainPatchPane::OnFailed(const Failure& failure)
{
    ShowFailedState(ForReason(Text::PatchFailed));

    const Failure job_failure = manager_->LastError();
    Reporter().SetProgress(job_failure.stage);
    if (job_failure.stage != Stage::Downloading && !job_failure.IsDiskFull())
        LogRunningProcesses(manager_->Params().install_folder);

    told_ = failure;
    if (!job_failure.IsFileInUse() || !ExplainRunningGame())
        told_ = ShowFailure(failure);
}

qel::Outcome CMainPatchPane::EndedWith() const
{
    return told_ ? qel::Outcome(*told_) : qel::Outcome::Ended();
}

/// False when the game itself isn't what holds its files.
bool CMainPatchPane::ExplainRunningGame() const
{
    bool explained = false;
    for (const auto& process : ProcessesIn(manager_->Params().install_folder))
    {
        if (EqualsNoCase(GetFileName(process.path), GetFileName(order_->game.ExecutableFileName())))
        {
            Ask(LoadString(Text::PatchGameRunning), Buttons::Ok);
            explained = true;
        }
    }
    return explained;
}

bool CMainPatchPane::QueryClose()
{
    return HasEnded() || IsCompanionConnected() || ConfirmCancel(Text::CancelPatchQuestion);
}

} // namespace qel
