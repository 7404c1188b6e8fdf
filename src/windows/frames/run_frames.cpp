#include "windows/frames/run_frames.h"

#include "windows/frames/extra_frame.h"

namespace qel {

void SkinnedFrames::ShowInstall(InstallManager& manager, const InstallFrame& frame)
{
    if (frame.mode == InstallFrameMode::Mini)
    {
        CMiniFrame().ShowInstall(manager, frame.show_failure);
        return;
    }

    const PanelPage page{
        frame.panel_address, {frame.panel_width, frame.panel_height}, frame.mode == InstallFrameMode::WebViewOnly};
    CMainFrame().ShowInstall(manager, page);
}

Outcome SkinnedFrames::ShowPatch(const PatchOrder& order, const PanelPage& page, bool mini)
{
    return mini ? CMiniFrame().ShowPatch(order) : CMainFrame().ShowPatch(order, page);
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
