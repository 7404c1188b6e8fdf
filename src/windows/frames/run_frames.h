#pragma once

#include "engine/install/install_prompt_interface.h"
#include "games/game_maintenance.h"
#include "services/report/error_info.h"
#include "windows/frames/main_frame.h"

namespace qel {

/// The windows in which a run's flows show their work and why it stopped. Each is modal, without an owner, and
/// returns when it has closed. A test scripts them as it scripts the prompts.
class RunFramesInterface
{
public:
    virtual ~RunFramesInterface() = default;

    /// Follows an install that runs on its manager's worker, which may wait on servers meanwhile, with `page` beside
    /// the progress in the main window.
    virtual void ShowInstall(InstallManager& manager, const InstallFrame& frame, const PanelPage& page) = 0;

    /// Watches the patch that `manager` runs, in the small window when `mini`; a manager that couldn't begin shows as
    /// refused. Done only when the patch has succeeded; a failure is the one that the window told the player of.
    virtual Outcome ShowPatch(PatchManager& manager, const PatchOrder& order, const PanelPage& page, bool mini) = 0;

    virtual void ShowGameMaintenance(const GameMaintenanceInfo& maintenance) = 0;

    /// The summary of the failure that ended the work, as the run chose to tell it.
    virtual void ShowErrorSummary(const Failure& error) = 0;
};

/// The launcher's own windows.
class SkinnedFrames final : public RunFramesInterface
{
public:
    void ShowInstall(InstallManager& manager, const InstallFrame& frame, const PanelPage& page) override;
    Outcome ShowPatch(PatchManager& manager, const PatchOrder& order, const PanelPage& page, bool mini) override;
    void ShowGameMaintenance(const GameMaintenanceInfo& maintenance) override;
    void ShowErrorSummary(const Failure& error) override;
};

} // namespace qel
