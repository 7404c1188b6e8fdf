#include "ui/controls/text_button_ctrl.h"

namespace qel {

void CTextButtonCtrl::SetState(State state)
{
    if (std::exchange(state_, state) != state)
        Invalidate();
}

void CTextButtonCtrl::OnLButtonUp(const MouseInput&)
{
    if (state_ != State::Pressed)
        return;

    RaiseEvent(ControlEvent::Click);
    // The click may have opened a window of its own, and the pointer have left meanwhile.
    if (state_ == State::Pressed)
        SetState(State::Hover);
}

void CTextButtonCtrl::DrawText(Canvas& canvas, const Rect& layout)
{
    const Rect pressed{layout.x + 1, layout.y + 1, layout.width - 1, layout.height - 1};
    Style().Draw(canvas, GetText(), state_ == State::Pressed ? pressed : layout, FontColor());
    if (state_ == State::Normal)
        return;

    if (const Rect box = Style().Measure(canvas, GetText(), layout); !box.IsEmpty())
        canvas.Fill({box.x, box.EndY(), box.width + 1, 1}, FontColor());
}

Argb CQelTextButtonCtrl::HoverColor() const
{
    constexpr uint32_t kLightening = 36;
    const auto lighten = [](uint8_t channel) { return std::min<uint32_t>(channel + kLightening, UINT8_MAX); };
    return MakeArgb(kOpaque, lighten(Red(FontColor())), lighten(Green(FontColor())), lighten(Blue(FontColor())));
}

void CQelTextButtonCtrl::DrawText(Canvas& canvas, const Rect& layout)
{
    Style().Draw(canvas, GetText(), layout, GetState() == State::Hover ? HoverColor() : FontColor());
}

} // namespace qel
