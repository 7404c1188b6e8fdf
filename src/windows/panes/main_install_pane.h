#pragma once

#include "engine/managers/install_manager.h"
#include "windows/panes/main_pane.h"
#include "windows/panes/tray_notify_manager.h"

namespace qel {

/// Shows an install that runs on its manager's worker, and offers to start the game at its end.
class CMainInstallPane : public CMainPane
{
public:
    using CMainPane::CMainPane;

    /// `manager` must outlive the window.
    void Start(InstallManager& manager, bool show_failure);

    bool QueryClose() override;
    void StopJob() override;
    void OnTrayNotify(UINT notification) override;

private:
    void OnPoll(TimerId timer, uint32_t cookie) override;
    void RequestClose() override { Close(Answer::Cancel); }
    void CompleteAndClose() override;

    void EnterPhase(InstallPhase phase);
    void ShowInstallProgress();
    void ShowInstallStage(Stage stage);
    void OnInstalled();
    void OnFailed();
    void ShowBalloon();
    bool IsFromSetupProgram() const;
    bool OfferGameStart();

    InstallManager* manager_ = nullptr;
    bool show_failure_ = true;
    TimerId timer_ = 0;
    InstallPhase shown_phase_ = InstallPhase::NotStarted;
    std::optional<Stage> shown_stage_;
    TrayNotifyManager tray_;
};

} // namespace qel
