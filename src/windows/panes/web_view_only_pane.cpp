#include "windows/panes/web_view_only_pane.h"

#include "engine/managers/install_manager.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "services/companion/companion.h"
#include "windows/webview/web_view.h"

namespace qel {

std::wstring BuildProgressJson(std::wstring_view step, uint32_t percent)
{
    // From integers, since the C locale may have a decimal comma.
    const std::wstring digits = Format(L"%u.%02u", percent / 100, percent % 100);
    return Format(LR"({"type" : "progress","progress" : {"step" : "%s","rate" : %s}})", step,
                  TrimRight(TrimRight(digits, L"0"), L"."));
}

void WebViewOnlyPane::StartInstall(InstallManager& manager)
{
    manager_ = &manager;
    SetTimer(0, kPollInterval);
    Log(L"WebViewOnly Pane Start (Install Mode)");
}

void WebViewOnlyPane::StopJob()
{
    if (manager_ && !HasEnded())
        manager_->Cancel();
    CMainPatchPane::StopJob();
}

void WebViewOnlyPane::OnPoll(TimerId timer, uint32_t cookie)
{
    if (manager_)
        ReportInstallProgress(timer);
    else
        CMainPatchPane::OnPoll(timer, cookie);
}

void WebViewOnlyPane::ReportInstallProgress(TimerId timer)
{
    AnswerQuestionOf(*manager_);
    switch (manager_->Phase())
    {
    case InstallPhase::Prerequisites:
        return SendProgress(L"preinstall", 0);

    case InstallPhase::Installing:
        if (const InstallProgress progress = manager_->GetProgress(); !Companion().ReportInstallProgress(progress))
            SendProgress(L"install", progress.percent);
        return;

    case InstallPhase::Completed:
        KillTimer(timer);
        SetEnding(Ending::Succeeded);
        manager_->AcceptLaunch();
        return RequestClose();

    case InstallPhase::GaveUp:
        KillTimer(timer);
        return RequestClose();

    case InstallPhase::Failed:
        KillTimer(timer);
        SetEnding(Ending::Failed);
        if (const qel::Outcome outcome = manager_->GetOutcome(); outcome.IsFailed())
            manager_->RecordTold(ShowFailure(outcome.Why()));
        return RequestClose();

    default:
        return;
    }
}

void WebViewOnlyPane::ShowPatchProgress(const JobProgress& progress, bool taken)
{
    if (!taken)
        SendProgress(L"patch", GetPatchProgressPermille(progress) / kPermillePerPercent);
}

void WebViewOnlyPane::SendProgress(std::wstring_view step, uint32_t percent) const
{
    if (WebView* view = GetWebView())
        view->SendToPage(L"progress", BuildProgressJson(step, percent));
}

} // namespace qel
