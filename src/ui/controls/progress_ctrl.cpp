#include "ui/controls/progress_ctrl.h"

#include "foundation/text/format.h"
#include "ui/controls/image_ctrl.h"
#include "ui/core/resource_manager.h"

namespace qel {
namespace {

constexpr int kPercent = 50;
constexpr Argb kPlainBarColor = 0xFF0000FF;

} // namespace

bool CProgressCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    style_.LoadFont(description, CRSCManager::GetInstance().FontFaceOf(description));
    style_.Center();
    background_ = description.GetHex(L"bg_color", background_);
    border_color_ = description.GetHex(L"border_color", border_color_);
    font_color_ = description.GetHex(L"font_color", font_color_);
    bar_ = CloneSharedPicture(description.GetAttribute(L"progress_bar_ref"));
    return true;
}

void CProgressCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    const Rect rect = GetRect();
    canvas.Fill(visible, background_);
    canvas.DrawBorder(rect, border_color_, 1);

    Rect filled = rect.Inset(1, 1);
    filled.width = filled.width * kPercent / 100;
    if (bar_)
        canvas.DrawImage(*bar_.Get(), filled, bar_.Bounds());
    else
        canvas.Fill(filled, kPlainBarColor);

    style_.Draw(canvas, Format(L"%d%%", kPercent), {rect.x, rect.y + 1, rect.width, rect.height - 1}, font_color_);
}

} // namespace qel
