#pragma once

#include "ui/core/color.h"
#include "ui/core/control.h"

namespace qel {

class TextServices;

/// "richtext": read-only text whose ranges can differ in colour and weight, set by the system's rich edit.
/// Where that is missing it draws nothing, and its operations return false.
class CRichTextCtrl : public CControl
{
public:
    CRichTextCtrl();
    ~CRichTextCtrl() override;

    const std::wstring& GetText() const { return text_; }
    /// In the layout's font and colour throughout. None of these three repaints.
    bool SetText(std::wstring text);

    /// Positions are those of `GetText`; `limit` is one past the last character.
    bool SetRangeColor(size_t first, size_t limit, COLORREF color);
    /// Also takes italics, underline and strike-out away.
    bool SetRangeBold(size_t first, size_t limit);

    /// Paints straight onto the window, over `kRedrawBackground` in place of whatever lies below.
    void RedrawNow();
    static constexpr Argb kRedrawBackground = 0xFF191919;

    /// The room that the text takes when wrapped at `width`.
    std::optional<Size> GetNaturalSize(int width) const;
    /// Makes the top-level window taller by the height of the text and a margin, each time that it is called.
    void FitWindowToText();

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    /// A position in the text as the rich edit counts, to which a CR LF pair is one character.
    long ToPosition(size_t index) const;

    std::unique_ptr<TextServices> services_;
    std::wstring text_;
    Size padding_;
};

} // namespace qel
