#pragma once

#include "ui/core/color.h"
#include "ui/core/control.h"

namespace qel {

/// "region": a rectangle of colour with a border inside its edge.
class CRegionCtrl : public CControl
{
protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    Argb background_ = 0;
    Argb border_color_ = 0;
    int border_size_ = 0;
};

} // namespace qel
