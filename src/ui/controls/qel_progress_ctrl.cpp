#include "ui/controls/qel_progress_ctrl.h"

#include "ui/core/description.h"

namespace qel {
namespace {

constexpr Milliseconds kTick = 50ms;
/// After a step this small, the next one goes the rest of the way.
constexpr uint32_t kSmallStep = 4;

} // namespace

bool CQelProgressCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CImageCtrl::LoadAttributes(description))
        return false;

    animated_ = description.GetBool(L"use_animation");
    bar_ = CloneSharedPicture(description.GetAttribute(L"progress_bar_ref"));
    return true;
}

void CQelProgressCtrl::SetPos(uint32_t percent)
{
    percent = std::min(percent, kFull);
    if (std::exchange(target_, percent) == percent)
        return;

    if (!animated_ || target_ < shown_)
        shown_ = target_;
    Advance((target_ - shown_ + 1) / 2);
}

void CQelProgressCtrl::OnTimer(TimerId timer, uint32_t)
{
    if (timer == timer_)
        Advance(last_step_ <= kSmallStep ? kFull : last_step_ / 2);
}

void CQelProgressCtrl::Advance(uint32_t step)
{
    last_step_ = step;
    shown_ = std::min(shown_ + step, target_);
    if (shown_ == target_)
        KillTimer(timer_);
    else if (timer_ == 0)
        timer_ = SetTimer(0, kTick);
    Invalidate();
}

void CQelProgressCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    CImageCtrl::OnDraw(canvas, visible);
    if (target_ == 0 || !bar_)
        return;

    // The bar lies one pixel inside the track, so its caps are that much narrower than the track's.
    const Rect inner = GetRect().Inset(1, 1);
    const int left_cap = FixedMargins().left - 1;
    const int right_cap = FixedMargins().right - 1;
    const int middle = bar_.Extent().width - left_cap - right_cap;
    const int filled = (inner.width - left_cap - right_cap) * static_cast<int>(shown_) / static_cast<int>(kFull);

    const auto draw = [&](int from_x, int from_width, int to_x, int to_width) {
        canvas.DrawImage(*bar_.Get(), {inner.x + to_x, inner.y, to_width, inner.height},
                         Rect{from_x, 0, from_width, inner.height}.Intersect(bar_.Bounds()));
    };
    draw(0, left_cap, 0, left_cap);
    draw(left_cap, middle - 1, left_cap, filled);
    draw(left_cap + middle, right_cap, left_cap + filled, right_cap);
}

} // namespace qel
