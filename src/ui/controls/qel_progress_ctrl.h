#pragma once

#include "ui/controls/image_ctrl.h"

namespace qel {

/// "qelprogress": a small bar, drawn over its own image as the track.
class CQelProgressCtrl : public CImageCtrl
{
public:
    static constexpr uint32_t kFull = 100;

    /// With "use_animation" the bar closes in on a higher value over a few ticks; a lower one always shows at once.
    void SetPos(uint32_t percent);
    uint32_t GetPos() const { return target_; }
    uint32_t ShownPos() const { return shown_; }

    void OnTimer(TimerId timer, uint32_t cookie) override;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    void Advance(uint32_t step);

    Picture bar_;
    bool animated_ = false;
    uint32_t target_ = 0;
    /// Never above the target.
    uint32_t shown_ = 0;
    uint32_t last_step_ = 0;
    TimerId timer_ = 0;
};

} // namespace qel
