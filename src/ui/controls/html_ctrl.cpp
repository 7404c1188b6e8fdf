#include "ui/controls/html_ctrl.h"

#include "foundation/window/message_loop.h"
#include "ui/core/control_engine.h"
#include "ui/core/description.h"
#include "ui/html/browser_document.h"
#include "ui/html/page_address.h"
#include "ui/html/simple_document.h"

namespace qel {
namespace {

constexpr Milliseconds kPageTimeout = 3s;

} // namespace

void CHtmlCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (!description)
        return;

    own_view_ = std::make_unique<SimpleDocument>(MakeCompleteHandler());
    if (!own_view_->Open(ViewWindow(), GetRect()))
        return;
    current_ = own_view_.get();
    Show(IsVisible());

    if (const std::wstring_view url = description->GetAttribute(L"url"); !url.empty())
        Navigate(url);
}

void CHtmlCtrl::OnPaneSized()
{
    if (current_)
        PlaceWindow(current_->Handle(), GetRect());
}

void CHtmlCtrl::OnDestroy()
{
    // The documents themselves last as long as the control, since one of them may be what called in here.
    current_ = nullptr;
    handler_ = nullptr;
    for (HtmlDocument* document : {own_view_.get(), browser_.get()})
    {
        if (document)
            document->Destroy();
    }
}

HtmlDocument::CompleteHandler CHtmlCtrl::MakeCompleteHandler()
{
    return [this](HtmlDocument& document) {
        if (&document != current_ || !Engine())
            return;

        const auto alive = Engine()->KeepControlsAlive();
        complete_ = true;
        if (handler_)
            handler_->OnDocumentComplete(document);
    };
}

HtmlDocument* CHtmlCtrl::Browser()
{
    if (!browser_ && HasSystemHtmlEngine())
    {
        browser_ = MakeBrowserDocument(MakeCompleteHandler());
        if (!browser_->Open(ViewWindow(), GetRect()))
            browser_.reset();
    }
    return browser_.get();
}

void CHtmlCtrl::SwitchTo(HtmlDocument& document)
{
    HtmlDocument* previous = std::exchange(current_, &document);
    if (previous == &document)
        return;

    const Rect place = WindowRect(previous->Handle());
    PlaceWindow(document.Handle(), Rect::At(ToClient(ViewWindow(), place.Origin()), place.Extent()));
    Show(window_shown_);

    // Hidden, the old page would still run its scripts and play its sounds.
    ShowWindow(previous->Handle(), SW_HIDE);
    previous->Navigate(std::wstring(kBlankAddress));
}

bool CHtmlCtrl::Navigate(std::wstring_view target, Wait wait)
{
    if (!current_)
        return false;

    const bool is_web = IsWebAddress(target);
    HtmlDocument* browser = is_web ? Browser() : nullptr;
    SwitchTo(browser ? *browser : *own_view_);

    complete_ = false;
    if (!current_->Navigate(is_web || target == kBlankAddress ? std::wstring(target) : MakeResourceAddress(target)))
        return false;
    return !browser || wait == Wait::No || WaitForPage();
}

bool CHtmlCtrl::WaitForPage()
{
    // Anything can happen in the loop, the end of this control included.
    const auto alive = Engine() ? Engine()->KeepControlsAlive() : nullptr;
    RunMessageLoop([this] { return complete_ || !current_ || !current_->Handle(); }, {.timeout = kPageTimeout});
    return complete_;
}

bool CHtmlCtrl::WriteHtml(const std::wstring& html)
{
    return current_ && current_->Write(html);
}

bool CHtmlCtrl::MoveBrowserWindow()
{
    const Rect rect = GetRect();
    return current_ && PlaceWindow(current_->Handle(), {rect.x, rect.y, rect.width - 1, rect.height - 1});
}

void CHtmlCtrl::Show(bool visible, Redraw)
{
    window_shown_ = visible;
    if (current_)
        ShowWindow(current_->Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

} // namespace qel
