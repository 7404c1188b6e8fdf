#pragma once

#include "foundation/window/window.h"
#include "ui/core/control.h"
#include "ui/core/drop_target.h"
#include "ui/core/fade.h"

#include <map>

namespace qel {

class CPane;

enum class DrawMode
{
    /// What changed is copied to the view.
    Normal,
    /// The whole picture, with its alpha, becomes the top-level window, which must be `WS_EX_LAYERED`.
    Layered,
};

/// An effect of a layered window.
struct Fade
{
    FadeMode mode = FadeMode::None;
    /// How much of the window shows, in percent.
    int progress = 0;
    /// What each tick adds or takes. A wipe doesn't move by itself.
    int step = 0;
    /// Gets `FadedIn` or `FadedOut`, with the parameter, at the end.
    CControl* target = nullptr;
    uint32_t parameter = 0;
};

/// The root of a control tree and its bridge to one window: it paints the tree, owns its timers and routes its input.
class CControlEngine final : public CControl, public CDropTargetContainer
{
public:
    /// The view's window may come and go; the tree stays.
    explicit CControlEngine(const Window& view);
    ~CControlEngine() override;

    const Window& View() const { return view_; }

    /// The pane that fills the view. It gets the keys while nothing has the focus.
    CPane* RootPane() const { return root_pane_; }
    void SetRootPane(CPane& pane) { root_pane_ = &pane; }

    CControl* Focused() const { return focused_; }
    CControl* Selected() const { return selected_; }
    CControl* Capturing() const { return capturing_; }
    void SetFocus(CControl* control);
    void SetCapturing(CControl* control);

    /// Ids start at 1001 and are never used twice. Killing an unknown one does nothing.
    TimerId SetTimer(CControl& control, uint32_t cookie, Milliseconds interval);
    void KillTimer(TimerId timer);

    /// Kills the control's timers and drops every reference to it.
    void ForgetControl(const CControl& control);
    /// Deletes a destroyed control as soon as no result of `KeepControlsAlive` is held.
    void Retire(std::unique_ptr<CControl> control);
    [[nodiscard]] std::shared_ptr<void> KeepControlsAlive();

    /// Brings the back buffer to the size of the view.
    void PrepareBackBuffer();
    /// What was last painted. Null before that, and while the view is empty.
    Canvas* BackBuffer() const { return back_buffer_.get(); }

    void InvalidateRect(const Rect& rect) override;
    /// Repaints an opaque control without what lies below it.
    void RedrawControlRect(CControl& control, const Rect& rect);
    /// Repaints the whole tree within `rect`, and spares an animation's every tick the way through WM_PAINT.
    void RedrawRect(const Rect& rect) { PaintNow(*this, rect); }

    void SetDrawMode(DrawMode mode) { draw_mode_ = mode; }
    /// Replaces any effect that is running.
    void StartFade(const Fade& fade, Milliseconds interval);

    /// Lets the top-level window follow the pointer.
    void BeginFrameMove();
    void EndFrameMove();

    /// Runs an OLE drag of what a drag source offers, and returns when it has ended.
    void StartDrag(CControl& source);

    // What the view passes on. False leaves a message to the default procedure.

    void OnViewCreated();
    /// Unlike `SetSize`, lays nothing out again: every control follows by its anchors.
    void OnViewSized(Size size) { MoveTo(Rect::At({}, size), Redraw::No); }
    void OnViewDestroyed();
    void OnPaint();
    bool DispatchTimer(TimerId timer);
    bool OnMouseMessage(const WindowMessage& message);
    bool OnSetCursorMessage();
    bool OnKeyMessage(const WindowMessage& message);
    bool OnImeMessage(const WindowMessage& message);

private:
    struct Timer
    {
        CControl* control;
        uint32_t cookie;
        Milliseconds interval;
    };

    /// Where the pointer and the top-level window were when the move began.
    struct FrameMove
    {
        Point cursor;
        Rect frame;
    };

    using ButtonHandler = void (CControl::*)(const MouseInput&);

    void OnTimer(TimerId timer, uint32_t cookie) override;
    void OnMouseLeave() override;
    void OnMouseMove(const MouseInput& mouse) override;
    void OnLButtonDown(const MouseInput& mouse) override;
    void OnLButtonUp(const MouseInput& mouse) override;
    void OnLButtonDblClk(const MouseInput& mouse) override { PassOn(&CControl::OnLButtonDblClk, mouse); }
    void OnRButtonDown(const MouseInput& mouse) override { PassOn(&CControl::OnRButtonDown, mouse); }
    void OnRButtonUp(const MouseInput& mouse) override { PassOn(&CControl::OnRButtonUp, mouse); }
    void OnRButtonDblClk(const MouseInput& mouse) override { PassOn(&CControl::OnRButtonDblClk, mouse); }
    void OnMouseWheel(const MouseInput& mouse, int delta) override;

    void OnDataOver(const FORMATETC& format, const STGMEDIUM& medium, Point on_screen, DWORD& effect) override;
    void OnDataDropped(const FORMATETC& format, const STGMEDIUM& medium, DWORD& effect) override;
    void OnDataLeft() override;

    /// To the control under the pointer, in its coordinates.
    void PassOn(ButtonHandler handler, const MouseInput& mouse);
    void Select(CControl& control);
    void SetHover(CControl* control);
    void MoveFrame(Point pointer);
    void ArmTimer(TimerId id, const Timer& timer) const;
    void PaintNow(CControl& control, const Rect& rect);
    void PaintToWindow(CControl& control, const Rect& area, HDC window);
    void PaintLayered();
    void EndFade(ControlEvent event);

    /// Set while any engine paints, when moving a window would start a paint inside the paint.
    static inline bool painting_ = false;

    const Window& view_;
    DrawMode draw_mode_ = DrawMode::Normal;
    std::unique_ptr<Canvas> back_buffer_;
    /// What a layered window is given. Like the back buffer, it is kept from one paint to the next.
    std::unique_ptr<Canvas> layer_;

    CPane* root_pane_ = nullptr;
    CControl* focused_ = nullptr;
    CControl* selected_ = nullptr;
    CControl* capturing_ = nullptr;
    CControl* hover_ = nullptr;
    CControl* drop_target_ = nullptr;
    /// Pressed at `drag_start_`, and not yet dragged away from there.
    CControl* drag_source_ = nullptr;
    Point drag_start_;
    std::weak_ptr<Children> retired_;

    /// Ids count up from 1001 and are never reused, so that a late `WM_TIMER` of a killed timer finds no control.
    TimerId last_timer_id_ = 1000;
    std::map<TimerId, Timer> timers_;
    bool tracking_leave_ = false;
    std::optional<FrameMove> frame_move_;
    Fade fade_;
    TimerId fade_timer_ = 0;
};

} // namespace qel
