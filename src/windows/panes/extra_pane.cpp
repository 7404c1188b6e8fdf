/*
 * These are the shared parts of the modal panes: turning buttons and keys into confirm or cancel,
 * opening a page with the player logged in, and showing an HTML fragment. ShowFragment keeps the
 * fragment and loads the page that will hold it. OnDocumentComplete then puts the fragment in and
 * measures it, and FitFrameToContent sizes the frame from that measurement. So FitFrameToContent
 * may only follow a ShowFragment that returned true.
 */
#include "windows/panes/extra_pane.h"

#include "foundation/process/shell.h"
#include "foundation/text/strings.h"
#include "games/m3vt_manager.h"
#include "login/services/login_prompt.h"
#include "services/web/web_login.h"

#include <algorithm>

namespace qel {

void CExtraPane::OnClick(std::wstring_view button)
{
    if (button == L"btn_confirm")
        OnConfirm();
    else if (button == L"btn_cancel" || button == L"btn_close")
        OnCancel();
    else
        LauncherPane::OnClick(button);
}

void CExtraPane::OnKey(Key key)
{
    if (key == Key::Enter)
        OnConfirm();
    else
        OnCancel();
}

void CExtraPane::OpenLoggedIn(const LoginContext& login, std::wstring_view address)
{
    const std::wstring url =
        BuildWebLoginUrl(address, login.passport, login.game_code, CM3VTManager::GetInstance().Value());
    // An empty URL opens nothing, and the caller isn't told.
    if (!url.empty())
        ShellOpen(url);
}

bool PagePane::ShowFragment(std::wstring_view control, const Page& page, std::wstring_view html)
{
    browser_ = FindChild<CHtmlCtrl>(control);
    if (!browser_)
        return false;

    page_ = page;
    fragment_ = ReplaceAll(html, L"\r\n", L"<br/>");
    browser_->MoveBrowserWindow();
    // Set before navigating, since the fragment only enters the page in OnDocumentComplete.
    browser_->SetEventHandler(this);
    browser_->Navigate(page.name, CHtmlCtrl::Wait::ForPage);
    browser_->Show(true);
    return true;
}

void PagePane::OnDocumentComplete(HtmlDocument& document)
{
    if (const auto content = document.GetHtmlElementById(page_.content_id))
        content->SetInnerHtml(fragment_);

    if (const auto table = document.GetHtmlElementById(page_.table_id))
    {
        // Measured before the width becomes 100%, since the table would then take the browser's
        // width rather than the one its content needs.
        content_ = table->OffsetSize();
        table->SetAttribute(L"width", L"100%");
    }
}

void PagePane::FitFrameToContent()
{
    constexpr int kLeastWidth = 430;
    constexpr int kMostWidth = 517;
    constexpr int kLeastHeight = 200;

    // The browser's window is one pixel smaller than its control.
    const Rect frame = WindowRect(FrameWindow());
    const Rect control = browser_->GetRect();
    // What surrounds the browser keeps its size. A frame 480 wide with a control of 441 and
    // content of 500 comes to 480 - 441 + 1 + 500 = 540, which is cut to 517. The height has a
    // lower limit only, so long content makes a tall frame.
    ResizeFrame({std::clamp(frame.width - control.width + 1 + content_.width, kLeastWidth, kMostWidth),
                 std::max(frame.height - control.height + 1 + content_.height, kLeastHeight)});
    browser_->MoveBrowserWindow();
}

} // namespace qel
