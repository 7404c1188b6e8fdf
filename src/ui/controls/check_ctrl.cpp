#include "ui/controls/check_ctrl.h"

#include "ui/controls/image_ctrl.h"
#include "ui/core/description.h"
#include "ui/core/gdiplus.h"

namespace qel {
namespace {

constexpr int kFrameCount = 7;
constexpr int kFirstCheckedFrame = 3;
constexpr int kDisabledFrame = 6;
constexpr int kLabelGap = 2;
constexpr Argb kFocusColor = 0xFF4B4B4B;

void DrawFocusFrame(Canvas& canvas, const Rect& rect)
{
    const Gdiplus::HatchBrush dots(Gdiplus::HatchStyle50Percent, kFocusColor, Argb{0});
    const Gdiplus::Pen pen(&dots);
    canvas.Graphics().DrawRectangle(&pen, rect.x, rect.y, rect.width - 1, rect.height - 1);
}

} // namespace

bool CCheckCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    checked_ = description.GetBool(L"checked");
    disabled_ = description.GetBool(L"disabled");

    std::optional<Picture> picture = LoadPicture(description);
    if (!picture)
        return description.GetAttribute(L"file").empty();
    picture_ = std::move(*picture);
    return true;
}

int CCheckCtrl::Frame() const
{
    return disabled_ ? kDisabledFrame : ToNumber(state_) + (checked_ ? kFirstCheckedFrame : 0);
}

void CCheckCtrl::SetChecked(bool checked, Redraw redraw)
{
    if (std::exchange(checked_, checked) != checked && redraw == Redraw::Yes)
        Invalidate();
}

void CCheckCtrl::SetState(State state, Redraw redraw)
{
    if (!disabled_ && std::exchange(state_, state) != state && redraw == Redraw::Yes)
        Invalidate();
}

void CCheckCtrl::OnLButtonUp(const MouseInput&)
{
    if (state_ != State::Pressed)
        return;

    checked_ = !checked_;
    SetState(State::Hover);
    RaiseEvent(ControlEvent::StateChanged, checked_);
}

void CCheckCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    if (!picture_)
        return;

    const Rect rect = GetRect();
    const Size box{picture_.Extent().width / kFrameCount, picture_.Extent().height};
    canvas.DrawImageAt(*picture_.Get(), {rect.x, rect.y + 1}, Rect::At({Frame() * box.width, 0}, box), visible);

    const int label_start = box.width + kLabelGap;
    const Rect label{rect.x + label_start, rect.y, rect.width - label_start, rect.height};
    if (IsSelected() && !label.IsEmpty())
        DrawFocusFrame(canvas, label);
}

} // namespace qel
