/*
 * Connects a control tree to its window: it runs the timers, draws the tree through an off-screen
 * canvas and plays fades. A repaint goes by `InvalidateRect` through Windows to `OnPaint`, or by
 * `RedrawControlRect` straight to `PaintNow`. Both end in `PaintToWindow`, or in `PaintLayered`
 * when the window is layered. The engine holds plain pointers to controls, so `ForgetControl` must
 * run before one goes away, and `KeepControlsAlive` puts off the deletion of retired controls
 * while its token is held.
 */
#include "ui/core/control_engine.h"

#include "foundation/base/scope_exit.h"
#include "ui/core/pane.h"

#include <algorithm>

namespace qel {
namespace {

void FitCanvas(std::unique_ptr<Canvas>& canvas, const Rect& area)
{
    if (!canvas || canvas->Area() != area)
        canvas = Canvas::Create(area);
}

// Puts back the former value rather than false, so a nested paint leaves the flag raised for the
// outer one.
auto RaiseFlag(bool& flag)
{
    return ScopeExit([&flag, was = std::exchange(flag, true)] { flag = was; });
}

} // namespace

CControlEngine::CControlEngine(const Window& view) : CControl(*this, L"controlengine"), view_(view) {}

CControlEngine::~CControlEngine()
{
    // Needed here, while the timer table and the references still exist: the base class would
    // delete the children only after them.
    Destroy();
}

void CControlEngine::OnViewCreated()
{
    SetSize(ClientRect(view_.Handle()).Extent());

    // The tree may have been shown in an earlier window, and its timers have died with that.
    for (const auto& [id, timer] : timers_)
        ArmTimer(id, timer);
}

void CControlEngine::OnViewDestroyed()
{
    Revoke();
    capturing_ = nullptr;
    tracking_leave_ = false;
    OnMouseLeave();
}

// Without a window the timer is only recorded, and `OnViewCreated` arms it later.
TimerId CControlEngine::SetTimer(CControl& control, uint32_t cookie, Milliseconds interval)
{
    const TimerId id = ++last_timer_id_;
    ArmTimer(id, timers_[id] = {&control, cookie, interval});
    return id;
}

void CControlEngine::ArmTimer(TimerId id, const Timer& timer) const
{
    if (view_.Handle())
        ::SetTimer(view_.Handle(), id, ToWaitTime(timer.interval), nullptr);
}

void CControlEngine::KillTimer(TimerId timer)
{
    if (timers_.erase(timer) > 0 && view_.Handle())
        ::KillTimer(view_.Handle(), timer);
}

bool CControlEngine::DispatchTimer(TimerId timer)
{
    // A timer message that was queued before the timer was killed finds no entry here and is
    // turned down.
    const auto found = timers_.find(timer);
    if (found == timers_.end())
        return false;

    // `found` must not be used after this call, because the handler may kill its own timer.
    found->second.control->OnTimer(timer, found->second.cookie);
    return true;
}

void CControlEngine::ForgetControl(const CControl& control)
{
    for (auto next = timers_.begin(); next != timers_.end();)
    {
        // The iterator moves on first, because `KillTimer` erases the entry it was on.
        const auto& [id, timer] = *next++;
        if (timer.control == &control)
            KillTimer(id);
    }

    for (CControl** reference : {&focused_, &selected_, &hover_, &drop_target_, &drag_source_, &fade_.target})
    {
        if (*reference == &control)
            *reference = nullptr;
    }
    if (root_pane_ == &control)
        root_pane_ = nullptr;
    if (capturing_ == &control)
        SetCapturing(nullptr);
}

// If nobody holds a token, the list is gone and the control is deleted on return.
void CControlEngine::Retire(std::unique_ptr<CControl> control)
{
    if (const std::shared_ptr<Children> retired = retired_.lock())
        retired->push_back(std::move(control));
}

std::shared_ptr<void> CControlEngine::KeepControlsAlive()
{
    // Nested callers share one list, and the last of them to let go deletes the controls in it.
    std::shared_ptr<Children> retired = retired_.lock();
    if (!retired)
        retired_ = retired = std::make_shared<Children>();
    return retired;
}

void CControlEngine::PrepareBackBuffer()
{
    if (view_.Handle())
        FitCanvas(back_buffer_, ClientRect(view_.Handle()));
}

void CControlEngine::InvalidateRect(const Rect& rect)
{
    // With a null handle, these calls would repaint the whole desktop.
    if (!view_.Handle())
        return;

    const RECT area = rect.ToRECT();
    ::InvalidateRect(view_.Handle(), &area, FALSE);
    // Sends the paint message at once instead of leaving it for the message loop.
    UpdateWindow(view_.Handle());
}

void CControlEngine::RedrawControlRect(CControl& control, const Rect& rect)
{
    if (control.Parent() && control.Parent()->Engine() == this)
        PaintNow(control, rect.Intersect(control.Parent()->GetRect()));
}

void CControlEngine::PaintNow(CControl& control, const Rect& rect)
{
    const HWND window = view_.Handle();
    if (!window)
        return;
    if (draw_mode_ == DrawMode::Layered)
        return PaintLayered();

    const HDC dc = GetDC(window);
    PaintToWindow(control, rect.Intersect(GetRect()), dc);
    ReleaseDC(window, dc);
}

void CControlEngine::OnPaint()
{
    const HWND window = view_.Handle();
    if (!window)
        return;

    PAINTSTRUCT paint{};
    // Called in layered mode too, since without it the area would stay invalid and paint messages
    // would keep coming.
    const HDC dc = BeginPaint(window, &paint);
    if (draw_mode_ == DrawMode::Layered)
        PaintLayered();
    else
        PaintToWindow(*this, Rect::From(paint.rcPaint), dc);
    EndPaint(window, &paint);
}

void CControlEngine::PaintToWindow(CControl& control, const Rect& area, HDC window)
{
    const auto painting = RaiseFlag(painting_);
    PrepareBackBuffer();
    if (!back_buffer_ || area.IsEmpty())
        return;

    back_buffer_->SetClip(std::vector{area});
    control.Paint(*back_buffer_, area);
    back_buffer_->CopyTo(window, area);
}

void CControlEngine::PaintLayered()
{
    const auto painting = RaiseFlag(painting_);
    PrepareBackBuffer();
    if (!back_buffer_)
        return;
    const Rect area = back_buffer_->Area();
    FitCanvas(layer_, area);
    if (!layer_)
        return;

    back_buffer_->SetClip(std::nullopt);
    // Alpha reaches the screen here, so what the last paint left behind would show in see-through
    // places.
    back_buffer_->Clear();
    Paint(*back_buffer_, area);
    ComposeLayer(*back_buffer_, fade_.mode, fade_.progress, *layer_);

    const Rect frame = WindowRect(FrameWindow());
    POINT position{frame.x, frame.y};
    SIZE size{area.width, area.height};
    POINT origin{};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, kOpaque, AC_SRC_ALPHA};
    UpdateLayeredWindow(FrameWindow(), nullptr, &position, &size, layer_->Dc(), &origin, 0, &blend, ULW_ALPHA);
}

void CControlEngine::StartFade(const Fade& fade, Milliseconds interval)
{
    // The base version is named because it also clears the id, and the engine's own overload hides
    // it.
    CControl::KillTimer(fade_timer_);
    fade_ = fade;
    fade_.progress = std::clamp(fade.progress, 0, kFullyShown);
    if (fade.mode != FadeMode::None && fade.mode != FadeMode::Wipe)
        fade_timer_ = SetTimer(*this, 0, interval);
    OnPaint();
}

void CControlEngine::OnTimer(TimerId timer, uint32_t)
{
    if (timer != fade_timer_)
        return;

    const bool appearing = fade_.mode == FadeMode::FadeIn || fade_.mode == FadeMode::ZoomIn;
    // Clamping makes the end exact for the tests below: progress 10 with a step of 25 stops at 0,
    // not -15.
    fade_.progress = std::clamp(fade_.progress + (appearing ? fade_.step : -fade_.step), 0, kFullyShown);
    if (appearing && fade_.progress == kFullyShown)
    {
        // Without an effect the progress is read by nothing, and the next fade sets it.
        fade_.mode = FadeMode::None;
        EndFade(ControlEvent::FadedIn);
    }
    else if (!appearing && fade_.progress == 0)
    {
        // The mode stays, which keeps the window out of sight.
        EndFade(ControlEvent::FadedOut);
    }
    OnPaint();
}

void CControlEngine::EndFade(ControlEvent event)
{
    // Stopped before the event, so that a handler can start another fade without losing its timer.
    CControl::KillTimer(fade_timer_);
    if (fade_.target)
        fade_.target->OnEvent(event, *this, fade_.parameter);
}

} // namespace qel
