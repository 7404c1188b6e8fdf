/*
 * This turns raw control events and key strokes into the two calls a launcher pane handles,
 * OnClick with a button's name and OnKey with one of three keys. Key strokes arrive from the pane
 * or from a focused control, and both end in OnKeyDown. The remaining methods change controls by
 * name and do nothing where the layout lacks them. Message boxes go through the dialogs object, so
 * SetDialogs must come before the first one.
 */
#include "windows/panes/launcher_pane.h"

#include "foundation/base/enums.h"
#include "services/locale/locale_manager.h"
#include "ui/controls/button_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"
#include "ui/controls/text_ctrl.h"

namespace qel {

void LauncherPane::OnEvent(ControlEvent event, CControl& sender, uint32_t parameter)
{
    if (event == ControlEvent::Click)
        OnClick(sender.Name());
    else if (event == ControlEvent::KeyDown)
        OnKeyDown({.key = LOWORD(parameter)}); // from a control that has the focus
    else
        CPane::OnEvent(event, sender, parameter);
}

void LauncherPane::OnKeyDown(const KeyStroke& stroke)
{
    // Other keys are dropped here, and so is F4 unless an Alt key is held.
    if (stroke.key == VK_RETURN)
        OnKey(Key::Enter);
    else if (stroke.key == VK_ESCAPE)
        OnKey(Key::Escape);
    else if (stroke.key == VK_F4 && (GetKeyState(VK_LMENU) < 0 || GetKeyState(VK_RMENU) < 0))
        OnKey(Key::AltF4);
}

void LauncherPane::OnClick(std::wstring_view button)
{
    if (button == L"btn_minimize")
        ShowWindow(FrameWindow(), SW_MINIMIZE);
}

// The answer travels as the WPARAM of WM_CLOSE. The message is posted, so the caller finishes its
// work before the frame sees it.
void LauncherPane::Close(Answer answer) const
{
    // Posted to no window, the message would go to the thread.
    if (const HWND frame = FrameWindow())
        PostMessageW(frame, WM_CLOSE, ToNumber(answer), 0);
}

Answer LauncherPane::Ask(const std::wstring& html, Buttons buttons, Look look, HANDLE auto_close) const
{
    return Dialogs().ShowMessageBox(FrameWindow(), html, buttons, look, auto_close);
}

void LauncherPane::SetText(std::wstring_view control, std::wstring text) const
{
    // Plain text is tried first. `text` is moved in just one of the branches, so it is still whole
    // when the rich text gets it.
    if (auto* plain = FindChild<CTextCtrl>(control))
    {
        plain->SetText(std::move(text));
    }
    else if (auto* rich = FindChild<CRichTextCtrl>(control))
    {
        rich->SetText(std::move(text));
        rich->Invalidate();
    }
}

void LauncherPane::SetText(std::wstring_view control, Text text) const
{
    SetText(control, LoadString(text));
}

void LauncherPane::Mark(std::wstring_view control, std::wstring_view part, COLORREF color, Weight weight) const
{
    auto* rich = FindChild<CRichTextCtrl>(control);
    // A missing control and a missing `part` both end as npos, so one test covers them.
    const size_t first = rich ? rich->GetText().find(part) : std::wstring::npos;
    if (first == std::wstring::npos)
        return;

    // The end is exclusive: a part of 3 characters found at 5 colours 5 to 8.
    rich->SetRangeColor(first, first + part.size(), color);
    if (weight == Weight::Bold)
        rich->SetRangeBold(first, first + part.size());
    rich->Invalidate();
}

void LauncherPane::MarkAll(std::wstring_view control, COLORREF color) const
{
    if (const auto* rich = FindChild<CRichTextCtrl>(control))
        Mark(control, rich->GetText(), color);
}

bool LauncherPane::ShowChild(std::wstring_view control, bool visible) const
{
    CControl* child = FindChild(control);
    if (child)
        child->Show(visible);
    return child != nullptr;
}

bool LauncherPane::EnableButton(std::wstring_view button, bool enabled) const
{
    auto* child = FindChild<CButtonCtrl>(button);
    if (child)
        child->SetState(enabled ? ButtonState::Normal : ButtonState::Disabled);
    return child != nullptr;
}

} // namespace qel
