#include "windows/frames/main_frame.h"

#include "engine/managers/install_manager.h"
#include "foundation/base/pending.h"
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

/// Where the page's link leads, and whether that page can be had.
struct SettledPage
{
    PanelPage page;
    bool available = false;
};

/// Asks on a thread of its own, while the window shows: the page's server mustn't hold the job's window back.
Pending<SettledPage> SettleBesideWindow(const PanelPage& page)
{
    return Pending<SettledPage>::Start([page] {
        PanelPage settled = page.settle ? page.settle() : page;
        settled.settle = nullptr;
        const bool available = IsAvailable(settled);
        return SettledPage{std::move(settled), available};
    });
}

/// Fills the page area once the page is settled, and gives the window the size of what it shows. A page that can't be
/// had gives way to `fallback`; one that is to be browsed gets a browser of its own when `browses`.
void ShowOnceSettled(CMainPane& pane, PanelPage page, std::wstring fallback, bool browses)
{
    page.web_view_only = false;
    pane.ShowPageOnceSettled([&pane, settling = SettleBesideWindow(page), fallback = std::move(fallback),
                              first = ComputeMainFrameSize(page, true, WorkArea()), browses] {
        const std::optional<SettledPage> settled = settling.Peek();
        if (!settled)
            return false;

        if (const Size size = ComputeMainFrameSize(settled->page, settled->available, WorkArea()); size != first)
        {
            pane.ResizeFrame(size);
            pane.PlaceProgressLine(size);
        }
        if (!settled->available)
            pane.ShowPage(fallback);
        else if (!browses || !pane.CreateWebView(settled->page.address))
            pane.ShowPage(settled->page.address);
        return true;
    });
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
Pane* CMainFrame::OpenOrdinary(Text title, PanelPage page)
{
    // Sized for the page as it is given, until it is settled.
    page.web_view_only = false;
    const Size size = ComputeMainFrameSize(page, true, WorkArea());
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

    auto* pane = OpenOrdinary<CMainInstallPane>(Text::InstallTitle, page);
    if (!pane)
        return Answer::Cancel;

    const bool local = manager.IsLocalInstall();
    ShowOnceSettled(*pane, page, local ? CMainPane::kDefaultImage : LoadString(Text::DefaultPanelPage), !local);
    pane->Start(manager, true);
    return RunWith(*pane);
}

Outcome CMainFrame::ShowPatch(PatchManager& manager, const PatchOrder& order, const PanelPage& page)
{
    CMainPatchPane* pane = OpenWebViewOnly<WebViewOnlyPane>(Text::PatchTitle, page);
    if (!pane)
    {
        pane = OpenOrdinary<CMainPatchPane>(Text::PatchTitle, page);
        if (!pane)
            return Outcome::Ended();
        ShowOnceSettled(*pane, page, LoadString(Text::DefaultPanelPage), true);
    }
    pane->Start(manager, order);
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

Outcome CMiniFrame::ShowPatch(PatchManager& manager, const PatchOrder& order)
{
    auto* pane = Open<CMainPatchPane>(nullptr, Text::PatchTitle, kMiniLayout, std::nullopt, PaneForm::Mini);
    if (!pane)
        return Outcome::Ended();

    pane->Start(manager, {order.game, order.command, PatchReason::Ordinary});
    return RunWith(*pane) == Answer::Confirm ? Outcome::Done() : pane->EndedWith();
}

} // namespace qel
