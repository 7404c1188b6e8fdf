#include "ui/controls/blend_button_ctrl.h"

namespace qel {
namespace {

constexpr float kFadeStep = 0.25f;

} // namespace

void CBlendButtonCtrl::SetState(ButtonState state)
{
    const ButtonState previous = StoreState(state);
    if (previous == state)
        return;

    KillTimer(fade_timer_);
    if (previous == ButtonState::Disabled)
    {
        SetFrame(FramesOf(state).last);
    }
    else
    {
        fading_from_ = CurrentFrame();
        opacity_ = kFadeStep;
        fade_timer_ = SetTimer(0, kTick);
        SetFrame(FramesOf(state).first);
    }
    ReportState();
}

void CBlendButtonCtrl::OnTimer(TimerId timer, uint32_t)
{
    if (timer != fade_timer_)
        return;

    // The last paint drops the old frame, which would still show where the new one is transparent.
    if (opacity_ >= 1)
        KillTimer(fade_timer_);
    else
        opacity_ += kFadeStep;
    if (IsVisible())
        Invalidate();
}

void CBlendButtonCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    DrawBackground(canvas, visible);
    if (IsFading())
        DrawFrame(canvas, visible, fading_from_);
    DrawFrame(canvas, visible, CurrentFrame(), IsFading() ? opacity_ : 1);
}

} // namespace qel
