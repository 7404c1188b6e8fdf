#include "ui/controls/text_style.h"

#include "foundation/system/os_version.h"
#include "ui/core/description.h"
#include "ui/core/gdiplus.h"

#include <cmath>

namespace qel {
namespace {

constexpr int kUpToTerminator = -1;

/// Every text control's draw sets the hint, the text button's too, which could leave it as the graphics had it: so a
/// button's text never depends on what drew before it.
Gdiplus::Graphics& TextGraphics(Canvas& canvas)
{
    static const bool smooth = IsWindows8OrLater();
    canvas.Graphics().SetTextRenderingHint(smooth ? Gdiplus::TextRenderingHintAntiAliasGridFit
                                                  : Gdiplus::TextRenderingHintSystemDefault);
    return canvas.Graphics();
}

} // namespace

TextStyle::TextStyle() : format_(std::make_unique<Gdiplus::StringFormat>()) {}
TextStyle::~TextStyle() = default;

void TextStyle::LoadFont(const CCtrlResInfo& description, const Gdiplus::FontFamily& family)
{
    const auto size = static_cast<float>(description.GetLength(L"font_size"));
    const auto style =
        static_cast<int>(description.GetBits(L"font_style", {{L"bold", Gdiplus::FontStyleBold},
                                                             {L"italic", Gdiplus::FontStyleItalic},
                                                             {L"underline", Gdiplus::FontStyleUnderline},
                                                             {L"strikeout", Gdiplus::FontStyleStrikeout}}));
    font_.reset();
    for (const Gdiplus::FontFamily* candidate : {&family, Gdiplus::FontFamily::GenericSansSerif()})
    {
        auto font = std::make_unique<Gdiplus::Font>(candidate, size, style, Gdiplus::UnitPixel);
        if (size > 0 && font->IsAvailable())
        {
            font_ = std::move(font);
            return;
        }
    }
}

void TextStyle::LoadFont(const CCtrlResInfo& description, const std::wstring& face)
{
    LoadFont(description, Gdiplus::FontFamily(face.c_str()));
}

void TextStyle::LoadFormat(const CCtrlResInfo& description)
{
    using namespace Gdiplus;
    format_->SetFormatFlags(static_cast<int>(
        description.GetBits(L"format_flag", {{L"right_to_left", StringFormatFlagsDirectionRightToLeft},
                                             {L"vertical", StringFormatFlagsDirectionVertical},
                                             {L"no_fit_blackbox", StringFormatFlagsNoFitBlackBox},
                                             {L"no_font_fallback", StringFormatFlagsNoFontFallback},
                                             {L"use_trailing_space", StringFormatFlagsMeasureTrailingSpaces},
                                             {L"no_wrap", StringFormatFlagsNoWrap},
                                             {L"line_limit", StringFormatFlagsLineLimit},
                                             {L"no_clip", StringFormatFlagsNoClip}})));
    format_->SetAlignment(description.GetChoice<StringAlignment>(
        L"halign", {{L"right", StringAlignmentFar}, {L"center", StringAlignmentCenter}}, StringAlignmentNear));
    format_->SetLineAlignment(description.GetChoice<StringAlignment>(
        L"valign", {{L"bottom", StringAlignmentFar}, {L"center", StringAlignmentCenter}}, StringAlignmentNear));
    format_->SetTrimming(
        description.GetChoice<StringTrimming>(L"trimming",
                                              {{L"character", StringTrimmingCharacter},
                                               {L"word", StringTrimmingWord},
                                               {L"ellipsis_character", StringTrimmingEllipsisCharacter},
                                               {L"ellipsis_word", StringTrimmingEllipsisWord},
                                               {L"ellipsis_path", StringTrimmingEllipsisPath}},
                                              StringTrimmingNone));
}

void TextStyle::Center()
{
    format_->SetAlignment(Gdiplus::StringAlignmentCenter);
    format_->SetLineAlignment(Gdiplus::StringAlignmentCenter);
}

void TextStyle::Draw(Canvas& canvas, const std::wstring& text, const Rect& layout, Argb color) const
{
    // To GDI+, an empty rectangle is one without limits.
    if (!font_ || text.empty() || layout.IsEmpty())
        return;

    const Gdiplus::SolidBrush brush(color);
    TextGraphics(canvas).DrawString(text.c_str(), kUpToTerminator, font_.get(), ToGdiplusF(layout), format_.get(),
                                    &brush);
}

void TextStyle::DrawSpaced(Canvas& canvas, const std::wstring& text, const Rect& layout, Argb color, int extra) const
{
    // GDI+ has no line spacing, so the text is set aside and then copied over a line at a time.
    const std::unique_ptr<Canvas> sheet = Canvas::Create(Rect::At({}, layout.Extent()));
    if (!font_ || !sheet)
        return;
    Draw(*sheet, text, sheet->Area(), color);

    Gdiplus::RectF box;
    sheet->Graphics().MeasureString(text.c_str(), kUpToTerminator, font_.get(), ToGdiplusF(sheet->Area()),
                                    format_.get(), &box);
    const float line_height = std::max(font_->GetHeight(&canvas.Graphics()), 1.0f);
    const auto line_top = [&](int line) { return static_cast<int>(std::lround(box.Y + line * line_height)); };

    for (int line = 0; line * line_height < box.Height; ++line)
    {
        const Rect strip{0, line_top(line), layout.width, line_top(line + 1) - line_top(line)};
        const Point at = layout.Origin() + Point{0, strip.y + ClampCoordinate(int64_t{line} * extra)};
        canvas.DrawImageAt(sheet->AsImage(), at, strip, canvas.Area());
    }
}

Rect TextStyle::Measure(Canvas& canvas, const std::wstring& text, const Rect& layout) const
{
    if (!font_ || text.empty())
        return {};

    const Gdiplus::CharacterRange all(0, static_cast<int>(text.size()));
    Gdiplus::StringFormat format(format_.get());
    format.SetMeasurableCharacterRanges(1, &all);

    Gdiplus::Graphics& graphics = TextGraphics(canvas);
    Gdiplus::Region region;
    Gdiplus::Rect box;
    if (graphics.MeasureCharacterRanges(text.c_str(), kUpToTerminator, font_.get(), ToGdiplusF(layout), &format, 1,
                                        &region) == Gdiplus::Ok)
        region.GetBounds(&box, &graphics);
    return {box.X, box.Y, box.Width, box.Height};
}

} // namespace qel
