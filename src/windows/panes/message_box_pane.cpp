#include "windows/panes/message_box_pane.h"

#include "foundation/base/event.h"
#include "foundation/process/shell.h"
#include "services/report/log_reporter.h"

#include <algorithm>

namespace qel {
namespace {

struct Button
{
    std::wstring_view name;
    Buttons style;
    Answer answer;
};

constexpr std::wstring_view kHelpButton = L"btn_redirection_page";

constexpr Button kButtons[] = {
    {L"btn_confirm_only", Buttons::Ok, Answer::Confirm},
    {L"btn_confirm", Buttons::OkCancel, Answer::Confirm},
    {L"btn_cancel", Buttons::OkCancel, Answer::Cancel},
    {L"btn_yes", Buttons::YesNo, Answer::Confirm},
    {L"btn_no", Buttons::YesNo, Answer::Cancel},
    {kHelpButton, Buttons::ErrorPage, Answer::Confirm},
    {L"btn_game_start", Buttons::StartOrClose, Answer::Confirm},
    {L"btn_game_close", Buttons::StartOrClose, Answer::CloseGame},
    {L"btn_black_yes", Buttons::LeaveOrStay, Answer::Confirm},
    {L"btn_green_no", Buttons::LeaveOrStay, Answer::Cancel},
};

} // namespace

void CExtraPaneMessageBox::Setup(std::wstring_view html, Buttons buttons, Look look)
{
    // Also without a page: the layout's own buttons might offer a yes to a question that asks for none.
    for (const Button& button : kButtons)
        ShowChild(button.name, button.style == buttons);

    const bool is_error = look == Look::Error;
    ShowChild(L"ico_error", is_error);
    if (ShowFragment(is_error ? L"html_error_msg" : L"html_msg", {L"msgbox_tgy.html", L"MsgBox", L"ContentTable"},
                     html))
        FitFrameToContent();
}

void CExtraPaneMessageBox::CloseWhenSet(HANDLE event)
{
    auto_close_ = event;
    SetTimer(0, 100ms);
}

void CExtraPaneMessageBox::OnTimer(TimerId, uint32_t)
{
    if (WaitForAny({auto_close_}, 0ms))
        Close(Answer::Cancel);
}

void CExtraPaneMessageBox::OnClick(std::wstring_view button)
{
    const Button* found = std::ranges::find(kButtons, button, &Button::name);
    if (found == std::end(kButtons))
        return PagePane::OnClick(button);

    if (button == kHelpButton)
        OpenErrorPage();
    Close(found->answer);
}

void CExtraPaneMessageBox::OnConfirm()
{
    // Enter takes the player to the help page only where the box offers it.
    if (const CControl* help = FindChild(kHelpButton); help && help->IsVisible())
        OpenErrorPage();
    Close(Answer::Confirm);
}

void CExtraPaneMessageBox::OpenErrorPage() const
{
    if (!error_page_.empty())
        ShellOpen(error_page_);
}

} // namespace qel
