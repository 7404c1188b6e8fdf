#pragma once

#include "ui/controls/text_ctrl.h"

namespace qel {

/// "textbutton": a text that is underlined under the pointer, gives way when pressed and raises `Click`.
class CTextButtonCtrl : public CTextCtrl
{
public:
    enum class State
    {
        Normal,
        Hover,
        Pressed,
    };

    State GetState() const { return state_; }

    void OnMouseEnter() override { SetState(State::Hover); }
    void OnMouseLeave() override { SetState(State::Normal); }
    void OnLButtonDown(const MouseInput&) override { SetState(State::Pressed); }
    void OnLButtonUp(const MouseInput& mouse) override;

protected:
    void DrawText(Canvas& canvas, const Rect& layout) override;

private:
    void SetState(State state);

    State state_ = State::Normal;
};

/// "qeltextbutton": a text button that only lightens under the pointer.
class CQelTextButtonCtrl : public CTextButtonCtrl
{
public:
    Argb HoverColor() const;

protected:
    void DrawText(Canvas& canvas, const Rect& layout) override;
};

} // namespace qel
