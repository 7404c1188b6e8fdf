#include "ui/controls/text_ctrl.h"

#include "foundation/text/strings.h"
#include "ui/core/resource_manager.h"

namespace qel {

void CTextCtrl::SetText(std::wstring text, Redraw redraw)
{
    text_ = std::move(text);
    if (redraw == Redraw::Yes)
        Invalidate();
}

bool CTextCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    text_ = description.InitialText();
    LoadFont(description);
    style_.LoadFormat(description);
    font_color_ = description.GetHex(L"font_color");
    background_ = description.GetHex(L"bg_color", background_);
    padding_ = {description.GetLength(L"hpadding"), description.GetLength(L"vpadding")};
    line_space_ = description.GetLength(L"line_space");
    if (description.GetBits(L"font_style", {{L"outline", 1}}))
        outline_ = description.GetHex(L"outline_color");
    return true;
}

void CTextCtrl::LoadFont(const CCtrlResInfo& description)
{
    // Only a skin that ships a font of its own chooses between faces; any other is set in the default face throughout.
    const CRSCManager& manager = CRSCManager::GetInstance();
    const std::wstring face = manager.FontFaceOf(description);
    if (!manager.PrivateFamily())
        style_.LoadFont(description, manager.DefaultFontFace());
    else if (EqualsNoCase(face, manager.PrivateFamilyName()))
        style_.LoadFont(description, *manager.PrivateFamily());
    else
        style_.LoadFont(description, face);
}

void CTextCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    canvas.Fill(visible, background_);
    DrawText(canvas, GetRect().Inset(padding_.width, padding_.height));
}

void CTextCtrl::DrawText(Canvas& canvas, const Rect& layout)
{
    if (outline_)
    {
        for (const Point shift : {Point{-1, 0}, Point{0, -1}, Point{0, 1}, Point{1, 0}})
            style_.Draw(canvas, text_, layout.Moved(shift), *outline_);
    }

    if (line_space_ != 0 && !outline_)
        style_.DrawSpaced(canvas, text_, layout, font_color_, line_space_);
    else
        style_.Draw(canvas, text_, layout, font_color_);
}

} // namespace qel
