#pragma once

#include "engine/install/install_prompt_interface.h"
#include "windows/frames/base_frame.h"
#include "windows/panes/main_patch_pane.h"

namespace qel {

class CMainPane;

/// What the page area of the main window is to show.
struct PanelPage
{
    std::wstring address;

    /// 0 or less for the usual width or height, as the popup-placement service may answer.
    Size size;

    /// The page is all that the window shows, and draws the progress itself.
    bool web_view_only = false;

    /// Where a link of the popup-placement service leads, asked beside the window, which shows this page until then.
    /// Empty when the page stands as it is.
    std::function<PanelPage()> settle;
};

/// The window's size around `page`; without one that is `available`, it has the size of our own artwork.
Size ComputeMainFrameSize(const PanelPage& page, bool available, Size work_area);

/// A window that accompanies a job. It stays hidden while the companion app shows the progress in its place.
class CProgressFrame : public CBaseFrame
{
protected:
    Answer RunWith(CMainPane& pane);

    void OnClose(Answer answer) override;
    MessageResult ProcessWindowMessage(const WindowMessage& message) override;

private:
    CMainPane* pane_ = nullptr;
};

class CMainFrame : public CProgressFrame
{
public:
    /// Follows an install that runs on its manager's worker.
    Answer ShowInstall(InstallManager& manager, const PanelPage& page);

    /// Watches the patch that `manager` runs. Done only when it has succeeded.
    Outcome ShowPatch(PatchManager& manager, const PatchOrder& order, const PanelPage& page);

private:
    template <typename Pane>
    Pane* OpenWebViewOnly(Text title, const PanelPage& page);

    template <typename Pane>
    Pane* OpenOrdinary(Text title, PanelPage page);
};

/// The small window, without a page.
class CMiniFrame : public CProgressFrame
{
public:
    Answer ShowInstall(InstallManager& manager, bool show_failure);
    Outcome ShowPatch(PatchManager& manager, const PatchOrder& order);
};

} // namespace qel
