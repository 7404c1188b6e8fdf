#pragma once

#include "ui/controls/text_style.h"
#include "ui/core/control.h"

namespace qel {

/// "text": one string in one font and colour. Its font and format last as long as it does, also past `Destroy` while a
/// handler still holds it.
class CTextCtrl : public CControl
{
public:
    const std::wstring& GetText() const { return text_; }
    void SetText(std::wstring text, Redraw redraw = Redraw::Yes);

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) final;

    /// The background is there; `layout` is the control without its padding.
    virtual void DrawText(Canvas& canvas, const Rect& layout);

    const TextStyle& Style() const { return style_; }
    Argb FontColor() const { return font_color_; }

private:
    void LoadFont(const CCtrlResInfo& description);

    std::wstring text_;
    TextStyle style_;
    Argb font_color_ = kOpaqueBlack;
    Argb background_ = kClearWhite;
    std::optional<Argb> outline_;
    Size padding_;
    int line_space_ = 0;
};

} // namespace qel
