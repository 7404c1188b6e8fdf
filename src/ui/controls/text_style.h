#pragma once

#include "ui/core/canvas.h"

#include <string>

namespace Gdiplus {
class Font;
class FontFamily;
class StringFormat;
} // namespace Gdiplus

namespace qel {

class CCtrlResInfo;

/// A GDI+ font and the way that text is set in it. It draws nothing until it has a font with a size.
class TextStyle
{
public:
    TextStyle();
    ~TextStyle();

    /// Takes "font_size" and "font_style". A family that isn't there gives the generic sans-serif one.
    void LoadFont(const CCtrlResInfo& description, const Gdiplus::FontFamily& family);
    void LoadFont(const CCtrlResInfo& description, const std::wstring& face);

    /// Takes "format_flag", "halign", "valign" and "trimming".
    void LoadFormat(const CCtrlResInfo& description);
    void Center();

    void Draw(Canvas& canvas, const std::wstring& text, const Rect& layout, Argb color) const;
    /// With `extra` pixels between the lines.
    void DrawSpaced(Canvas& canvas, const std::wstring& text, const Rect& layout, Argb color, int extra) const;

    /// The box that the characters take.
    Rect Measure(Canvas& canvas, const std::wstring& text, const Rect& layout) const;

private:
    std::unique_ptr<Gdiplus::Font> font_;
    std::unique_ptr<Gdiplus::StringFormat> format_;
};

} // namespace qel
