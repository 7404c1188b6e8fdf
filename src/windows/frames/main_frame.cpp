#include "windows/frames/main_frame.h"

#include "engine/install/install_manager.h"
#include "foundation/net/remote_file.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "windows/panes/main_install_pane.h"
#include "windows/panes/web_view_only_pane.h"

namespace qel {
namespace {

constexpr std::wstring_view kMainLayout = L"qel_main_pane";
constexpr std::wstring_view kMiniLayout = L"qel_pane_minimode";
constexpr std::wstring_view kWebViewOnlyLayout = L"webview_only_pane";

constexpr Size kUsualPage{684, 369};

/// What the window adds to its page: border, title bar and footer.
constexpr Size kSurround{6, 116};

Size WorkArea()
{
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return Rect::From(area).Extent();
}

bool IsAvailable(const PanelPage& page)
{
    return !page.address.empty() && IsUrlAvailable(page.address);
}

} // namespace

Size ComputeMainFrameSize(const PanelPage& page, bool available, Size work_area)
{
    // 0 or less stands for none, whatever its source: read unsigned, a negative size would be some four billion
    // pixels, and with the surround added and compared signed, a window of a few pixels or none.
    const auto length = [&](int Size::*side) {
        const int given = ClampCoordinate(page.size.*side);
        if (page.web_view_only)
            return given > 0 ? given : kUsualPage.*side;
        if (!available || given <= 0)
            return kUsualPage.*side + kSurround.*side;
        return std::min(given + kSurround.*side, work_area.*side);
    };
    return {length(&Size::width), length(&Size::height)};
}

Answer CProgressFrame::RunWith(CMainPane& pane)
{
    pane_ = &pane;
    Companion().RegisterFrame(Handle());
    if (!IsCompanionConnected())
        ShowCentered();

    const Answer answer = RunUntilClosed();
    pane.StopJob(); // the window can go without its pane having been asked
    // However the window was closed, it is done only when its job has succeeded.
    return pane.HasSucceeded() ? answer : Answer::Cancel;
}

void CProgressFrame::OnClose(Answer answer)
{
    if (!pane_ || pane_->QueryClose())
        CBaseFrame::OnClose(answer);
}

MessageResult CProgressFrame::ProcessWindowMessage(const WindowMessage& message)
{
    if (message.id != TrayNotifyManager::kCallbackMessage || !pane_)
        return CBaseFrame::ProcessWindowMessage(message);

    pane_->OnTrayNotify(static_cast<UINT>(message.lparam));
    return 0;
}

/// Null also without a browser runtime: a job must never run behind an empty window.
template <typename Pane>
Pane* CMainFrame::OpenWebViewOnly(Text title, const PanelPage& page)
{
    if (!page.web_view_only)
        return nullptr;

    Pane* pane = Open<Pane>(nullptr, title, kWebViewOnlyLayout, ComputeMainFrameSize(page, true, WorkArea()));
    return pane && pane->CreateWebView(page.address) ? pane : nullptr;
}

template <typename Pane>
Pane* CMainFrame::OpenOrdinary(Text title, PanelPage page, bool available)
{
    page.web_view_only = false;
    const Size size = ComputeMainFrameSize(page, available, WorkArea());
    Pane* pane = Open<Pane>(nullptr, title, kMainLayout, size, PaneForm::Main);
    if (pane)
        pane->PlaceProgressLine(size);
    return pane;
}

Answer CMainFrame::ShowInstall(InstallManager& manager, const PanelPage& page)
{
    if (auto* pane = OpenWebViewOnly<WebViewOnlyPane>(Text::InstallTitle, page))
    {
        pane->StartInstall(manager);
        return RunWith(*pane);
    }

    const bool available = IsAvailable(page);
    auto* pane = OpenOrdinary<CMainInstallPane>(Text::InstallTitle, page, available);
    if (!pane)
        return Answer::Cancel;

    if (!available)
        pane->ShowPage(manager.IsLocalInstall() ? CMainPane::kDefaultImage : LoadString(Text::DefaultPanelPage));
    else if (manager.IsLocalInstall() || !pane->CreateWebView(page.address))
        pane->ShowPage(page.address);
    pane->Start(manager, true);
    return RunWith(*pane);
}

Outcome CMainFrame::ShowPatch(const PatchOrder& order, const PanelPage& page)
{
    CMainPatchPane* pane = OpenWebViewOnly<WebViewOnlyPane>(Text::PatchTitle, page);
    if (!pane)
    {
        const bool available = IsAvailable(page);
        pane = OpenOrdinary<CMainPatchPane>(Text::PatchTitle, page, available);
        if (!pane)
            return Outcome::Ended();
        if (!available || !pane->CreateWebView(page.address))
            pane->ShowPage(available ? page.address : LoadString(Text::DefaultPanelPage));
    }
    pane->Start(order);
    return RunWith(*pane) == Answer::Confirm ? Outcome::Done() : pane->EndedWith();
}

Answer CMiniFrame::ShowInstall(InstallManager& manager, bool show_failure)
{
    auto* pane = Open<CMainInstallPane>(nullptr, Text::InstallTitle, kMiniLayout, std::nullopt, PaneForm::Mini);
    if (!pane)
        return Answer::Cancel;

    pane->Start(manager, show_failure);
    return RunWith(*pane);
}

Outcome CMiniFrame::ShowPatch(const PatchOrder& order)
{
    auto* pane = Open<CMainPatchPane>(nullptr, Text::PatchTitle, kMiniLayout, std::nullopt, PaneForm::Mini);
    if (!pane)
        return Outcome::Ended();

    pane->Start({order.game, order.params, order.command, PatchReason::Ordinary});
    return RunWith(*pane) == Answer::Confirm ? Outcome::Done() : pane->EndedWith();
}

} // namespace qel
