#pragma once

#include "ui/core/control.h"
#include "ui/core/picture.h"

namespace qel {

/// "check": a check box from a strip of seven frames. A click raises `StateChanged` with 1 when it is now ticked.
class CCheckCtrl : public CControl
{
public:
    /// In the order of the frames, which come once without the tick and once with it; the seventh is for disabled.
    enum class State
    {
        Normal,
        Hover,
        Pressed,
    };

    CCheckCtrl() { SetFlag(ControlFlag::Selectable); }

    bool IsChecked() const { return checked_; }
    /// Raises no event.
    void SetChecked(bool checked, Redraw redraw = Redraw::Yes);
    void SetState(State state, Redraw redraw = Redraw::Yes);

    void OnMouseEnter() override { SetState(State::Hover); }
    void OnMouseLeave() override { SetState(State::Normal); }
    void OnLButtonDown(const MouseInput&) override { SetState(State::Pressed); }
    void OnLButtonUp(const MouseInput& mouse) override;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    int Frame() const;

    Picture picture_;
    State state_ = State::Normal;
    bool checked_ = false;
    bool disabled_ = false;
};

} // namespace qel
