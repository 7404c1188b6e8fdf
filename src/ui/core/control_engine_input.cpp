// How the engine routes the mouse, the keyboard and dragged data.

#include "ui/core/control_engine.h"

#include "ui/core/drag_source.h"
#include "ui/core/pane.h"

#include <algorithm>
#include <cstdlib>

namespace qel {
namespace {

constexpr int kDragThreshold = 3;

MouseInput SeenFrom(const CControl& control, const MouseInput& mouse)
{
    return {mouse.at - control.GetRect().Origin(), mouse.keys};
}

/// The point itself if a monitor shows it, else the nearest that one does.
Point OntoMonitor(Point point)
{
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromPoint({point.x, point.y}, MONITOR_DEFAULTTONEAREST), &monitor);
    if (IsRectEmpty(&monitor.rcMonitor))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcMonitor, 0);

    const Rect screen = Rect::From(monitor.rcMonitor);
    if (screen.IsEmpty())
        return point;
    return {std::clamp(point.x, screen.x, screen.EndX() - 1), std::clamp(point.y, screen.y, screen.EndY() - 1)};
}

KeyStroke ToKeyStroke(const WindowMessage& message)
{
    const WORD flags = HIWORD(message.lparam);
    return {.key = static_cast<UINT>(message.wparam),
            .repeat_count = LOWORD(message.lparam),
            .scan_code = LOBYTE(flags),
            .extended = (flags & KF_EXTENDED) != 0,
            .was_down = (flags & KF_REPEAT) != 0};
}

void RunShortcut(CControl& target, WPARAM key)
{
    if (key == 'V' || key == 'v')
        target.OnPaste();
    else if (key == 'C' || key == 'c')
        target.OnCopy();
    else if (key == 'X' || key == 'x')
        target.OnCut();
}

} // namespace

void CControlEngine::SetFocus(CControl* control)
{
    CControl* previous = std::exchange(focused_, control);
    if (previous)
        previous->OnFocusChange(previous, control);
    if (control)
        control->OnFocusChange(previous, control);
}

void CControlEngine::Select(CControl& control)
{
    CControl* previous = std::exchange(selected_, &control);
    if (previous)
        previous->OnSelectChange(previous, &control);
    control.OnSelectChange(previous, &control);
}

void CControlEngine::SetHover(CControl* control)
{
    CControl* previous = std::exchange(hover_, control);
    if (previous == control)
        return;
    if (previous)
        previous->OnMouseLeave();
    if (control)
        control->OnMouseEnter();
}

void CControlEngine::SetCapturing(CControl* control)
{
    capturing_ = control;
    if (control)
        SetCapture(view_.Handle());
    else if (GetCapture() == view_.Handle())
        ReleaseCapture();
}

void CControlEngine::BeginFrameMove()
{
    if (frame_move_ || !view_.Handle())
        return;

    frame_move_ = {CursorPosition(), WindowRect(FrameWindow())};
    SetCapture(view_.Handle());
}

void CControlEngine::EndFrameMove()
{
    if (std::exchange(frame_move_, std::nullopt))
        ReleaseCapture();
}

void CControlEngine::MoveFrame(Point pointer)
{
    const Point wanted = ToScreen(view_.Handle(), pointer);
    const Point cursor = OntoMonitor(wanted);
    if (cursor != wanted)
        SetCursorPos(cursor.x, cursor.y);

    const Rect frame = frame_move_->frame.Moved(cursor - frame_move_->cursor);
    if (!painting_)
        MoveWindow(FrameWindow(), frame.x, frame.y, frame.width, frame.height, draw_mode_ == DrawMode::Normal);
}

bool CControlEngine::OnMouseMessage(const WindowMessage& message)
{
    CControl& target = capturing_ ? *capturing_ : *this;
    const bool is_wheel = message.id == WM_MOUSEWHEEL;
    const Point point = MessagePoint(message.lparam);
    const MouseInput mouse =
        SeenFrom(target, {is_wheel ? ToClient(view_.Handle(), point) : point, GET_KEYSTATE_WPARAM(message.wparam)});

    switch (message.id)
    {
    case WM_MOUSEMOVE:
        target.OnMouseMove(mouse);
        return true;
    case WM_LBUTTONDOWN:
        target.OnLButtonDown(mouse);
        return true;
    case WM_LBUTTONUP:
        EndFrameMove();
        target.OnLButtonUp(mouse);
        return true;
    case WM_LBUTTONDBLCLK:
        target.OnLButtonDblClk(mouse);
        return true;
    case WM_RBUTTONDOWN:
        target.OnRButtonDown(mouse);
        return true;
    case WM_RBUTTONUP:
        target.OnRButtonUp(mouse);
        return true;
    case WM_RBUTTONDBLCLK:
        target.OnRButtonDblClk(mouse);
        return true;
    case WM_MOUSEWHEEL:
        target.OnMouseWheel(mouse, GET_WHEEL_DELTA_WPARAM(message.wparam));
        return true;
    case WM_MOUSELEAVE:
        tracking_leave_ = false;
        target.OnMouseLeave();
        return true;
    default:
        return false;
    }
}

void CControlEngine::OnMouseMove(const MouseInput& mouse)
{
    if (frame_move_)
        return MoveFrame(mouse.at);

    if (!tracking_leave_)
    {
        TRACKMOUSEEVENT request{sizeof(request), TME_LEAVE, view_.Handle(), 1};
        tracking_leave_ = TrackMouseEvent(&request);
    }

    CControl* target = HitTest(mouse.at);
    if (!target)
        return;

    const Point moved = mouse.at - drag_start_;
    if (target == drag_source_ && std::max(std::abs(moved.x), std::abs(moved.y)) > kDragThreshold)
        StartDrag(*std::exchange(drag_source_, nullptr));

    // The drag's own message loop may have seen the end of the control.
    if (target->Engine() == this)
    {
        SetHover(target);
        target->OnMouseMove(mouse);
    }
}

void CControlEngine::OnMouseLeave()
{
    SetHover(nullptr);
    drag_source_ = nullptr;
    EndFrameMove();
}

void CControlEngine::OnLButtonDown(const MouseInput& mouse)
{
    if (CControl* selectable = HitTest(mouse.at, ControlFlag::Selectable); selectable && selectable != selected_)
        Select(*selectable);
    if (CControl* focusable = HitTest(mouse.at, ControlFlag::Focusable); focusable != focused_)
        SetFocus(focusable);

    drag_source_ = HitTest(mouse.at, ControlFlag::DragSource);
    drag_start_ = mouse.at;
    PassOn(&CControl::OnLButtonDown, mouse);
}

void CControlEngine::OnLButtonUp(const MouseInput& mouse)
{
    drag_source_ = nullptr;
    PassOn(&CControl::OnLButtonUp, mouse);
}

void CControlEngine::PassOn(ButtonHandler handler, const MouseInput& mouse)
{
    if (CControl* target = HitTest(mouse.at); target && target != this)
        (target->*handler)(SeenFrom(*target, mouse));
}

void CControlEngine::OnMouseWheel(const MouseInput& mouse, int delta)
{
    if (CControl* target = HitTest(mouse.at, ControlFlag::WheelTarget))
        target->OnMouseWheel(SeenFrom(*target, mouse), delta);
}

bool CControlEngine::OnSetCursorMessage()
{
    const Point at = CursorPosition() - WindowRect(view_.Handle()).Origin();
    CControl* target = HitTest(at);
    return target && target->OnSetCursor(at);
}

bool CControlEngine::OnKeyMessage(const WindowMessage& message)
{
    CControl* target = focused_ ? focused_ : root_pane_;
    if (message.id == WM_KEYDOWN && (GetKeyState(VK_LCONTROL) < 0 || GetKeyState(VK_RCONTROL) < 0))
    {
        if (target)
            RunShortcut(*target, message.wparam);
        return true;
    }

    if (target && (message.id == WM_KEYDOWN || message.id == WM_SYSKEYDOWN))
        target->OnKeyDown(ToKeyStroke(message));
    else if (target && message.id == WM_KEYUP)
        target->OnKeyUp(ToKeyStroke(message));
    else if (focused_ && message.id == WM_CHAR)
        focused_->OnChar(static_cast<wchar_t>(message.wparam));
    else
        return false;
    return true;
}

bool CControlEngine::OnImeMessage(const WindowMessage& message)
{
    if (!focused_)
        return false;

    switch (message.id)
    {
    case WM_IME_STARTCOMPOSITION:
        focused_->OnImeStartComposition();
        return true;
    case WM_IME_COMPOSITION:
        focused_->OnImeComposition(message.wparam, message.lparam);
        return true;
    case WM_IME_ENDCOMPOSITION:
        focused_->OnImeEndComposition();
        return true;
    case WM_IME_CHAR:
        focused_->OnChar(static_cast<wchar_t>(message.wparam));
        return true;
    default:
        return false;
    }
}

void CControlEngine::StartDrag(CControl& source)
{
    const std::optional<DragData> data = source.Has(ControlFlag::DragSource) ? source.GetDragData() : std::nullopt;
    if (data && data->bytes.size() <= DragData::kMaxSize)
        RunDrag(data->format, data->bytes, source.RenderToBitmap(), drag_start_ - source.GetRect().Origin());
}

// Entering is moving onto the window: the control that takes the data hears of the position at once.
void CControlEngine::OnDataOver(const FORMATETC& format, const STGMEDIUM& medium, Point on_screen, DWORD& effect)
{
    const auto alive = KeepControlsAlive();
    const Point at = ToClient(view_.Handle(), on_screen);
    if (CControl* target = HitTestDrop(format, at); target != drop_target_)
    {
        OnDataLeft();
        if (target && target->OnDragEnter(format, medium, effect) && target->Engine() == this)
            drop_target_ = target;
    }

    if (drop_target_)
        drop_target_->OnDragOver(format, at, effect);
    else
        effect = DROPEFFECT_NONE;
}

void CControlEngine::OnDataDropped(const FORMATETC& format, const STGMEDIUM& medium, DWORD& effect)
{
    const auto alive = KeepControlsAlive();
    if (drop_target_)
        drop_target_->OnDrop(format, medium, effect);
}

void CControlEngine::OnDataLeft()
{
    if (CControl* target = std::exchange(drop_target_, nullptr))
        target->OnDragLeave();
}

} // namespace qel
