/*
 * This is the common ground of the main windows: the page area, the progress displays, the buttons
 * and the question before cancelling. Timer ticks are split by cookie, one kind retrying the page
 * until it shows and the rest going to the subclass's OnPoll. Clicks and keys end in RequestClose
 * or CompleteAndClose, which subclasses can override. The progress methods remember what they last
 * showed, so that polling doesn't redraw unchanged text. A cancel question can be withdrawn while
 * it is open, when the job ends behind it.
 */
#include "windows/panes/main_pane.h"

#include "engine/managers/install_manager.h"
#include "foundation/base/bytes.h"
#include "foundation/text/format.h"
#include "foundation/text/html.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "ui/controls/html_ctrl.h"
#include "ui/controls/qel_main_progress_ctrl.h"
#include "ui/controls/qel_progress_ctrl.h"
#include "ui/html/page_address.h"
#include "windows/webview/web_view.h"

namespace qel {
namespace {

constexpr std::wstring_view kPageArea = L"html_main";
constexpr std::wstring_view kHeader = L"txt_headermsg";

/// The timer that looks whether the page has been settled; the job's timers have the cookie 0.
constexpr uint32_t kPageCookie = 1;
constexpr Milliseconds kPageInterval = 50ms;

} // namespace

PanelContent ClassifyPanelAddress(std::wstring_view address)
{
    // Case doesn't matter, and the extension may stand anywhere. "banner.JPG" holds no web
    // address, so it counts as DefaultImage.
    const auto holds = [&](std::wstring_view part) { return FindNoCase(address, part) != address.npos; };
    if (!holds(L".jpg") && !holds(L".gif") && !holds(L".png"))
        return PanelContent::Page;
    // Anywhere in it: an address of the web may come inside another, as a redirect or a proxy's query does.
    return holds(L"http://") || holds(L"https://") ? PanelContent::WebImage : PanelContent::DefaultImage;
}

std::wstring FormatTransferSize(uint64_t bytes)
{
    // The limits belong to the smaller unit, and division rounds down: 1024 bytes give "1024Byte",
    // 1536 give "1KB" and exactly 1 MiB gives "1024KB".
    if (bytes <= kKiB)
        return Format(L"%uByte", bytes);
    return bytes <= kMiB ? Format(L"%uKB", bytes / kKiB) : Format(L"%uMB", bytes / kMiB);
}

CMainPane::CMainPane(PaneForm form) : form_(form), taskbar_(ComPtr<ITaskbarList3>::Create(CLSID_TaskbarList)) {}

CMainPane::~CMainPane() = default;

void CMainPane::OnDestroy()
{
    web_view_.reset();
}

void CMainPane::PlaceProgressLine(Size frame) const
{
    constexpr int kAboveBottom = 82;
    constexpr int kThickness = 2;
    // In a frame 400 high the line lies at y = 318, across the full width.
    if (auto* line = FindChild<CQelMainProgressCtrl>(L"progress_insttotal"))
        line->PlaceLine({0, frame.height - kAboveBottom, frame.width, kThickness});
}

void CMainPane::ShowPageOnceSettled(std::function<bool()> try_show)
{
    try_show_page_ = std::move(try_show);
    SetTimer(kPageCookie, kPageInterval);
}

void CMainPane::OnTimer(TimerId timer, uint32_t cookie)
{
    if (cookie != kPageCookie)
        return OnPoll(timer, cookie);
    // A false result leaves the timer running for another try at the next tick. After a true one
    // the function is dropped, along with whatever it captured.
    if (try_show_page_ && try_show_page_())
    {
        try_show_page_ = nullptr;
        KillTimer(timer);
    }
}

void CMainPane::ShowPage(const std::wstring& address) const
{
    auto* page = FindChild<CHtmlCtrl>(kPageArea);
    if (!page)
        return;

    page->MoveBrowserWindow();
    page->Show(true);
    switch (ClassifyPanelAddress(address))
    {
    case PanelContent::Page:
        page->Navigate(address);
        break;
    case PanelContent::WebImage:
        // The localised text is a format that takes the image's address, and the result is what
        // gets navigated to.
        page->Navigate(Format(LoadString(Text::PanelImagePage), address));
        break;
    case PanelContent::DefaultImage:
        // The address itself isn't used here: the image always comes from the resources.
        page->WriteHtml(Format(L"<html><head><style type=\"text/css\">* {margin:0;padding:0; }</style></head>"
                               L"<body><img src=\"%s\"></body></html>",
                               MakeResourceAddress(L"BINARY/IMG_DEFAULT.JPG")));
        break;
    }
}

bool CMainPane::CreateWebView(const std::wstring& url)
{
    const CControl* area = FindChild(kPageArea);
    if (!area || !ViewWindow())
        return false;

    const Rect rect = area->GetRect();
    web_view_ = std::make_unique<WebView>();
    // A view that fails to start is dropped at once, so web_view_ is set only while there is a
    // started one. It covers the page area, less one pixel each way.
    if (!web_view_->Start(ViewWindow(), {rect.x, rect.y, rect.width - 1, rect.height - 1}, url))
        web_view_.reset();
    return web_view_ != nullptr;
}

void CMainPane::OnClick(std::wstring_view button)
{
    // "btn_start" goes through OnKey, so it too works only after success. For "btn_close_2" the
    // qualified name calls this class's RequestClose, even where a subclass overrides it.
    if (button == L"btn_close" || button == L"btn_cancel")
        RequestClose();
    else if (button == L"btn_start")
        OnKey(Key::Enter);
    else if (button == L"btn_close_2")
        CMainPane::RequestClose();
    else
        LauncherPane::OnClick(button);
}

void CMainPane::OnKey(Key key)
{
    // Escape does nothing here, and Enter is ignored until the job has succeeded.
    if (key == Key::AltF4)
        RequestClose();
    else if (key == Key::Enter && HasSucceeded())
        CompleteAndClose();
}

bool CMainPane::ConfirmCancel(Text question)
{
    // Messages still arrive while the question is open, so a second attempt to close would ask
    // again. It gets false instead, and the first question stays in charge.
    if (std::exchange(asking_, true))
        return false;

    const Answer answer = Ask(LoadString(question), Buttons::LeaveOrStay, Look::Notice, question_withdrawn_.Handle());
    asking_ = false;
    // A withdrawn question never counts as a yes, whatever answer its box closed with.
    return answer == Answer::Confirm && !question_withdrawn_.IsSet();
}

void CMainPane::AnswerQuestionOf(InstallManager& manager) const
{
    // The question is plain text and the message box takes HTML, hence the escaping. Any answer
    // but Confirm is passed on as no.
    if (const std::optional<std::wstring> question = manager.TakeQuestion())
        manager.AnswerQuestion(Ask(EscapeHtml(*question), Buttons::YesNo) == Answer::Confirm);
    manager.ShowWhatWaits();
}

bool CMainPane::WithdrawQuestion() const
{
    // Setting the event closes an open question through its auto_close handle. The return value
    // tells whether one is still open, in which case the caller should wait until ConfirmCancel
    // has returned.
    question_withdrawn_.Set();
    return asking_;
}

void CMainPane::SetHeaderText(Text text) const
{
    SetText(kHeader, text);
}

void CMainPane::SetFrameTitle(Text title) const
{
    SetWindowTextW(FrameWindow(), LoadString(title).c_str());
}

void CMainPane::SetPercentage(uint32_t percent)
{
    // Never 0 %: that looks as if nothing were happening.
    if (const uint32_t shown = std::max(percent, 1u); std::exchange(percent_, shown) != shown)
        SetText(L"txt_percentage", Format(L"%u%%", shown));

    // The taskbar's bar doesn't go back: after 50, a value of 40 changes the text but not the
    // taskbar. From 0 any value is taken.
    if (taskbar_ && (percent > taskbar_percent_ || taskbar_percent_ == 0))
    {
        taskbar_percent_ = percent;
        taskbar_->SetProgressValue(FrameWindow(), percent, kFullPercent);
    }
}

void CMainPane::ShowProgress(uint32_t percent, uint32_t permille)
{
    SetPercentage(percent);
    if (auto* line = FindChild<CQelMainProgressCtrl>(L"progress_insttotal"))
        line->SetPos(permille);
    // Rescales from the line's full value to the bar's. Multiplying first keeps the integer
    // division from cutting small values to 0.
    if (auto* bar = FindChild<CQelProgressCtrl>(L"progress_tab"))
        bar->SetPos(permille * CQelProgressCtrl::kFull / CQelMainProgressCtrl::kFull);
}

void CMainPane::ShowSizes(uint64_t done, uint64_t total)
{
    constexpr std::wstring_view kSizes = L"txt_size";
    const std::wstring text = Format(L"%s  |  %s", FormatTransferSize(done), FormatTransferSize(total));
    // Small steps often round to the same text, and then nothing is redrawn.
    if (std::exchange(sizes_, text) == text)
        return;

    SetText(kSizes, text);
    // The order matters. In "3MB  |  10MB" the first call colours "|  10MB", and the second turns
    // just the "|" grey again.
    Mark(kSizes, text.substr(text.find(L'|')), kHighlight);
    Mark(kSizes, L"|", kGrey);
}

void CMainPane::ShowButtons(ButtonRow row) const
{
    // A mini pane's buttons are left as they are.
    if (IsMini())
        return;

    ShowChild(L"btn_start", row == ButtonRow::Start);
    ShowChild(L"btn_cancel", row == ButtonRow::Cancel);
    ShowChild(L"btn_close_2", row == ButtonRow::Close);
}

void CMainPane::ShowPercentageText(bool show)
{
    constexpr int kHeaderBesidePercentage = 101;
    constexpr int kHeaderAlone = 30;

    CControl* header = FindChild(kHeader);
    // Tested in this order, a mini pane or a missing header leaves percentage_shown_ untouched.
    // The header moves only if the state changed and the layout has a percentage to make room for.
    if (IsMini() || !header || std::exchange(percentage_shown_, show) == show || !ShowChild(L"txt_percentage", show))
        return;

    const Rect rect = header->GetRect();
    header->MoveTo(Rect::At({show ? kHeaderBesidePercentage : kHeaderAlone, rect.y}, rect.Extent()));
}

void CMainPane::ShowFailedState(Text header)
{
    SetHeaderText(header);
    // Must follow SetHeaderText, since it marks the text that the control holds at that moment.
    MarkAll(kHeader, kGrey);
    SetFrameTitle(Text::FailedTitle);
    if (taskbar_)
    {
        // A full value makes the error colour fill the whole taskbar button, however far the job
        // had come.
        taskbar_->SetProgressValue(FrameWindow(), kFullPercent, kFullPercent);
        taskbar_->SetProgressState(FrameWindow(), TBPF_ERROR);
    }
}

Failure CMainPane::ShowFailure(const Failure& failure) const
{
    return Dialogs().ShowFailure(FrameWindow(), failure);
}

} // namespace qel
