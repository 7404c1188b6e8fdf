#pragma once

#include "ui/core/control.h"
#include "ui/html/html_document.h"

namespace qel {

/// For a pane that fills a page once it is there.
class IHtmlEventHandler
{
public:
    virtual void OnDocumentComplete(HtmlDocument& document) = 0;

protected:
    ~IHtmlEventHandler() = default;
};

/// "html": a page, in a child window over the view. A web address goes to the system's browser control; the resource
/// library's pages, and all others where the system has no HTML engine, go to a script-free view of our own.
class CHtmlCtrl : public CControl
{
public:
    enum class Wait
    {
        No,
        /// Serves the thread's messages until the system's browser has the page, for three seconds at most.
        ForPage,
    };

    /// It must outlive this control, as the pane that holds it does.
    void SetEventHandler(IHtmlEventHandler* handler) { handler_ = handler; }

    /// `target` is a web address, "about:blank" or the name of a page of the resource library, which is complete before
    /// this returns. False when there is no such page, or the wait was in vain.
    bool Navigate(std::wstring_view target, Wait wait = Wait::No);
    bool WriteHtml(const std::wstring& html);

    /// The window doesn't follow the anchors by itself. This puts it on the control, one pixel short on the right and
    /// at the bottom. False when there is no window.
    bool MoveBrowserWindow();

    /// Shows or hides the window, and leaves the control's own flag alone.
    void Show(bool visible, Redraw redraw = Redraw::Yes) override;

    /// Null when no window could be made.
    HtmlDocument* Document() const { return current_; }

protected:
    void OnCreate(const CCtrlResInfo* description) override;
    void OnPaneSized() override;
    void OnDestroy() override;

private:
    HtmlDocument::CompleteHandler MakeCompleteHandler();
    /// The system's browser, made on first use. Null where there is none.
    HtmlDocument* Browser();
    void SwitchTo(HtmlDocument& document);
    bool WaitForPage();

    std::unique_ptr<HtmlDocument> own_view_;
    std::unique_ptr<HtmlDocument> browser_;
    HtmlDocument* current_ = nullptr;
    IHtmlEventHandler* handler_ = nullptr;
    bool window_shown_ = false;
    bool complete_ = false;
};

} // namespace qel
