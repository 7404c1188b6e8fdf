#include "windows/frames/base_frame.h"

#include "foundation/system/os_version.h"
#include "services/locale/locale_manager.h"
#include "ui/toolkit.h"

namespace qel {
namespace {

/// Only Vista and 7 compose the desktop in a way that a frame without a caption has to mind.
bool IsGlassOn()
{
    return (IsWindowsVista() || IsWindows7()) && IsDesktopCompositionEnabled();
}

/// The system closes a window with 0. Callers take `Confirm` as consent, so nothing unknown may become that.
Answer ToAnswer(WPARAM code)
{
    const auto answer = static_cast<Answer>(code);
    return answer == Answer::Confirm || answer == Answer::CloseGame ? answer : Answer::Cancel;
}

void SendAltKey(DWORD flags)
{
    INPUT input{INPUT_KEYBOARD};
    input.ki = {.wVk = VK_MENU, .dwFlags = flags};
    SendInput(1, &input, sizeof(input));
}

/// The system owns a region once a window has it.
void SetRegion(HWND window, const RECT& area, BOOL redraw)
{
    UniqueGdi<HRGN> region(CreateRectRgnIndirect(&area));
    if (SetWindowRgn(window, region.Get(), redraw))
        static_cast<void>(region.Release());
}

} // namespace

CBaseFrame::~CBaseFrame()
{
    Destroy();
}

bool CBaseFrame::CreateFrameWindow(HWND owner, Text title)
{
    if (CPane* earlier = view_->Engine().RootPane())
        earlier->Destroy();
    Destroy();
    answer_ = Answer::Cancel;

    const WindowClass window_class{.name = L"QelFrame",
                                   .icon = LoadLauncherIcon(),
                                   .cursor = LoadCursorW(nullptr, IDC_ARROW),
                                   .background = GetSysColorBrush(COLOR_WINDOW)};
    const std::wstring caption = LoadString(title);
    const WindowOptions options{.parent = owner,
                                .style = WS_CLIPCHILDREN | WS_CAPTION | WS_MINIMIZEBOX,
                                .extended_style = WS_EX_APPWINDOW,
                                .title = caption.c_str()};
    return Create(window_class, options) && view_->Create(Handle());
}

void CBaseFrame::LoadPane(CPane& pane, std::wstring_view layout, std::optional<Size> size)
{
    // The view's text is never drawn. It tells tools that inspect windows what they are looking at.
    SetWindowTextW(view_->Handle(), std::wstring(layout).c_str());

    if (size)
        pane.LoadWithSize(layout, *size);
    else
        pane.Load(layout);
    view_->Engine().SetRootPane(pane);
    pane.SetFlag(ControlFlag::Visible);
}

void CBaseFrame::ShowCentered(HWND owner) const
{
    CenterWindow(Handle(), owner);
    ShowWindow(Handle(), SW_SHOWNORMAL);
    ForceForeground();
}

Answer CBaseFrame::RunUntilClosed(const LoopOptions& options)
{
    RunMessageLoop([this] { return !Handle(); }, options);
    Destroy();
    return answer_;
}

bool CBaseFrame::ForceForeground() const
{
    const HWND foreground = GetForegroundWindow();
    if (!IsWindow(foreground) || foreground == Handle())
        return false;

    // Windows lets a background process take the foreground while Alt is down.
    if (GetAsyncKeyState(VK_MENU) < 0)
        return SetForegroundWindow(Handle());

    SendAltKey(0);
    const bool taken = SetForegroundWindow(Handle());
    SendAltKey(KEYEVENTF_KEYUP);
    return taken;
}

void CBaseFrame::OnClose(Answer answer)
{
    answer_ = answer;
    Destroy();
}

MessageResult CBaseFrame::ProcessWindowMessage(const WindowMessage& message)
{
    switch (message.id)
    {
    case WM_CLOSE:
        OnClose(ToAnswer(message.wparam));
        return 0;
    case WM_SIZE:
        PlaceWindow(view_->Handle(), ClientRect(Handle()));
        UpdateWindowRegion();
        return 0;
    case WM_DWMCOMPOSITIONCHANGED:
        UpdateWindowRegion();
        return 0;
    case WM_NCCALCSIZE:
        return 0; // all of the window is client area
    case WM_NCACTIVATE:
        return IsGlassOn() ? kNotHandled : MessageResult(!message.wparam);
    case WM_ERASEBKGND:
        return view_->Handle() ? MessageResult(TRUE) : kNotHandled;
    case WM_SETFOCUS:
        SetFocus(view_->Handle());
        return 0;
    default:
        return kNotHandled;
    }
}

void CBaseFrame::UpdateWindowRegion()
{
    if (!view_->Handle())
        return;

    const RECT area = ClientRect(Handle()).ToRECT();
    view_->Engine().PrepareBackBuffer();
    SetRegion(view_->Handle(), area, TRUE);
    if (IsGlassOn())
        SetWindowRgn(Handle(), nullptr, TRUE);
    else
        SetRegion(Handle(), area, FALSE);
}

} // namespace qel
