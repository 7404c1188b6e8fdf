#pragma once

#include "ui/controls/ani_image_ctrl.h"

#include <array>

namespace qel {

enum class ButtonState : uint32_t
{
    Disabled = 0,
    Normal = 1,
    Hover = 2,
    Clicked = 3,
    Alert = 4,
};

/// "button": a strip of four frames, of which its state picks one. It raises `Click` when pressed and released.
class CButtonCtrl : public CAniImageCtrl
{
public:
    ButtonState GetState() const { return state_; }

    /// A disabled button ignores the mouse. This plain button takes `Alert` for `Normal`.
    virtual void SetState(ButtonState state);

    void OnMouseEnter() override { FollowMouse(ButtonState::Hover); }
    void OnMouseLeave() override { FollowMouse(ButtonState::Normal); }
    void OnLButtonDown(const MouseInput&) override { FollowMouse(ButtonState::Clicked); }
    void OnLButtonUp(const MouseInput& mouse) override;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnCreate(const CCtrlResInfo* description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

    /// Returns the state that it replaces.
    ButtonState StoreState(ButtonState state) { return std::exchange(state_, state); }
    FrameRange FramesOf(ButtonState state) const { return frames_.at(ToNumber(state)); }
    void ReportState();

private:
    static constexpr int kNotDrawn = -1;

    void FollowMouse(ButtonState state);

    std::array<FrameRange, 5> frames_{{{kNotDrawn, kNotDrawn}, {0, 0}, {1, 1}, {2, 2}, {3, 3}}};
    ButtonState state_ = ButtonState::Disabled;
    Playback playback_ = Playback::Once;
};

} // namespace qel
