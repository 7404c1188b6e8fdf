#pragma once

#include "windows/panes/main_patch_pane.h"

namespace qel {

class InstallManager;

/// The event that tells a page how far a `step` has come.
std::wstring BuildProgressJson(std::wstring_view step, uint32_t percent);

/// Shows nothing but a web view, whose page draws the progress from the events that it is sent.
/// It runs a patch as its base does, or follows an install; either way it closes without asking.
class WebViewOnlyPane : public CMainPatchPane
{
public:
    WebViewOnlyPane() : CMainPatchPane(PaneForm::Main) {}

    /// `manager` must outlive the window.
    void StartInstall(InstallManager& manager);

    bool QueryClose() override { return true; }
    void StopJob() override;

private:
    void OnPoll(TimerId timer, uint32_t cookie) override;
    void ShowPatchProgress(const JobProgress& progress, bool taken) override;

    void ReportInstallProgress(TimerId timer);
    void SendProgress(std::wstring_view step, uint32_t percent) const;

    InstallManager* manager_ = nullptr;
};

} // namespace qel
