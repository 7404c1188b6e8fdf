/*
 * Opens a fresh frame for each window of a run and blocks until it closes, so no state carries
 * over.
 */
#include "windows/frames/run_frames.h"

#include "windows/frames/extra_frame.h"

namespace qel {

void SkinnedFrames::ShowInstall(InstallManager& manager, const InstallFrame& frame, const PanelPage& page)
{
    // Only the mini window takes `show_failure` from the caller; `CMainFrame` always starts its
    // ordinary pane with true.
    if (frame.mode == InstallFrameMode::Mini)
        CMiniFrame().ShowInstall(manager, frame.show_failure);
    else
        CMainFrame().ShowInstall(manager, page);
}

Outcome SkinnedFrames::ShowPatch(PatchManager& manager, const PatchOrder& order, const PanelPage& page, bool mini)
{
    return mini ? CMiniFrame().ShowPatch(manager, order) : CMainFrame().ShowPatch(manager, order, page);
}

void SkinnedFrames::ShowGameMaintenance(const GameMaintenanceInfo& maintenance)
{
    CExtraFrame().ShowGameMaintenance(maintenance);
}

void SkinnedFrames::ShowErrorSummary(const Failure& error)
{
    CExtraFrame().ShowErrorInfo(error);
}

} // namespace qel
