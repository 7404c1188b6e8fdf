#include "ui/controls/region_ctrl.h"

#include "ui/core/canvas.h"
#include "ui/core/description.h"

namespace qel {

bool CRegionCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    background_ = description.GetHex(L"bg_color");
    border_color_ = description.GetHex(L"border_color");
    border_size_ = description.GetLength(L"border_size");
    return true;
}

void CRegionCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    canvas.Fill(visible, background_);
    canvas.DrawBorder(GetRect(), border_color_, border_size_);
}

} // namespace qel
