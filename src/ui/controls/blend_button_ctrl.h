#pragma once

#include "ui/controls/button_ctrl.h"

namespace qel {

/// "blendbutton": a button that fades from one state's frame to the next, and has an alert state.
class CBlendButtonCtrl : public CButtonCtrl
{
public:
    void SetState(ButtonState state) override;
    bool IsFading() const { return fade_timer_ != 0; }

    void OnTimer(TimerId timer, uint32_t cookie) override;

protected:
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    TimerId fade_timer_ = 0;
    int fading_from_ = 0;
    /// Of the new frame, over the old.
    float opacity_ = 0;
};

} // namespace qel
