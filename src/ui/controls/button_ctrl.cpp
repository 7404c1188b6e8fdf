#include "ui/controls/button_ctrl.h"

#include "foundation/text/numbers.h"
#include "ui/core/description.h"

namespace qel {
namespace {

constexpr size_t kFrameCount = 4;

// In the order of the states' numbers.
constexpr std::wstring_view kStateAttributes[] = {L"disabled_state", L"normal_state", L"hover_state", L"clicked_state",
                                                  L"alert_state"};

/// "2", or "1:3".
FrameRange ParseFrameRange(std::wstring_view text)
{
    const int first = LeadingInt(text);
    const size_t colon = text.find(L':');
    return {first, colon == 0 || colon == std::wstring_view::npos ? first : LeadingInt(text.substr(colon + 1))};
}

} // namespace

bool CButtonCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CAniImageCtrl::LoadAttributes(description))
        return false;

    for (size_t state = 0; state < frames_.size(); ++state)
    {
        if (const std::wstring_view range = description.GetAttribute(kStateAttributes[state]); !range.empty())
            frames_[state] = ParseFrameRange(range);
    }
    playback_ = description.GetBool(L"repeat_animation") ? Playback::Repeat : Playback::Once;
    SetStrip(std::vector(kFrameCount, 0ms));
    return true;
}

void CButtonCtrl::OnCreate(const CCtrlResInfo* description)
{
    CAniImageCtrl::OnCreate(description);
    if (!description)
        return;

    // Coming from the other state makes sure that the first one shows, and the plain switch that it does so at once.
    const bool disabled = description->GetBool(L"disabled") && FramesOf(ButtonState::Disabled).first != kNotDrawn;
    state_ = disabled ? ButtonState::Normal : ButtonState::Disabled;
    CButtonCtrl::SetState(disabled ? ButtonState::Disabled : ButtonState::Normal);
}

void CButtonCtrl::SetState(ButtonState state)
{
    if (state == ButtonState::Alert)
        state = ButtonState::Normal;
    if (StoreState(state) == state)
        return;

    Play(FramesOf(state), playback_);
    ReportState();
}

void CButtonCtrl::ReportState()
{
    if (Has(ControlFlag::TrackStatus))
        RaiseEvent(ControlEvent::StateChanged, ToNumber(state_));
}

void CButtonCtrl::FollowMouse(ButtonState state)
{
    if (state_ != ButtonState::Disabled)
        SetState(state);
}

void CButtonCtrl::OnLButtonUp(const MouseInput&)
{
    const bool was_pressed = state_ == ButtonState::Clicked;
    FollowMouse(ButtonState::Hover);
    if (was_pressed)
        RaiseEvent(ControlEvent::Click);
}

void CButtonCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    if (FramesOf(state_).first != kNotDrawn)
        CAniImageCtrl::OnDraw(canvas, visible);
}

} // namespace qel
