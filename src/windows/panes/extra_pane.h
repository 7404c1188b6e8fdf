#pragma once

#include "ui/controls/html_ctrl.h"
#include "windows/panes/launcher_pane.h"

namespace qel {

struct LoginContext;

/// The pane of a modal frame. Enter and "btn_confirm" confirm; Esc, Alt+F4, "btn_cancel" and "btn_close" cancel.
class CExtraPane : public LauncherPane
{
protected:
    virtual void OnConfirm() { Close(Answer::Confirm); }
    virtual void OnCancel() { Close(Answer::Cancel); }

    void OnClick(std::wstring_view button) override;
    void OnKey(Key key) final;

    /// Opens one of the publisher's pages in the browser, with the player logged in.
    static void OpenLoggedIn(const LoginContext& login, std::wstring_view address);
};

/// A modal pane whose message is a fragment of HTML in a page of the resource library.
class PagePane : public CExtraPane, private IHtmlEventHandler
{
protected:
    struct Page
    {
        const wchar_t* name;
        const wchar_t* content_id; ///< The element that takes the fragment.
        const wchar_t* table_id;   ///< The element around it that is measured.
    };

    /// False when the layout has no such browser control.
    bool ShowFragment(std::wstring_view control, const Page& page, std::wstring_view html);

    /// Gives the frame the size that the fragment needs, within limits.
    void FitFrameToContent();

private:
    void OnDocumentComplete(HtmlDocument& document) final;

    CHtmlCtrl* browser_ = nullptr;
    Page page_{};
    std::wstring fragment_;
    Size content_;
};

} // namespace qel
