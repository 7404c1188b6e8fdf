#include "ui/html/page_painter.h"

#include "foundation/text/strings.h"
#include "ui/core/resource_manager.h"
#include "ui/html/page_address.h"

namespace qel {

PagePainter::PagePainter(const PageImages& downloaded)
{
    for (const auto& [source, file] : downloaded)
        pictures_.emplace(source, Picture(file));
}

HFONT PagePainter::FontOf(const PageFont& font)
{
    UniqueGdi<HFONT>& handle = fonts_[font];
    if (!handle)
    {
        LOGFONTW description{.lfHeight = -font.size,
                             .lfWeight = font.bold ? FW_BOLD : FW_NORMAL,
                             .lfUnderline = font.underline,
                             .lfCharSet = DEFAULT_CHARSET};
        CopyToField(description.lfFaceName, CRSCManager::GetInstance().DefaultFontFace());
        handle.Reset(CreateFontIndirectW(&description));
    }
    return handle.Get();
}

const Picture& PagePainter::PictureOf(std::wstring_view source)
{
    if (const auto known = pictures_.find(source); known != pictures_.end())
        return known->second;

    const ByteView resource = ReadResourceAddress(source);
    Picture picture = resource.empty() ? Picture(CRSCManager::GetInstance().OpenFile(source)) : Picture(resource);
    return pictures_.emplace(source, std::move(picture)).first->second;
}

Size PagePainter::MeasureText(std::wstring_view text, const PageFont& font)
{
    const HDC dc = measuring_dc_.Get();
    const HGDIOBJ previous = SelectObject(dc, FontOf(font));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    return {ClampCoordinate(size.cx), ClampCoordinate(size.cy)};
}

void PagePainter::Paint(Canvas& canvas, const PageLayout& layout)
{
    canvas.Clear(layout.background);
    for (const PageFragment& fragment : layout.fragments)
    {
        if (fragment.kind == PageFragment::Kind::Fill)
            canvas.Fill(fragment.rect, fragment.color);
        else if (fragment.kind == PageFragment::Kind::Text)
            DrawText(canvas, fragment);
        else if (const Picture& picture = PictureOf(fragment.content))
            canvas.DrawImage(*picture.Get(), fragment.rect, picture.Bounds());
    }
}

void PagePainter::DrawText(Canvas& canvas, const PageFragment& fragment)
{
    // A glyph or an underline may reach a little beyond the room that it is said to have.
    constexpr int kOverhang = 2;
    canvas.DrawWithGdi(fragment.rect.Inset(-kOverhang, -kOverhang), [&](HDC dc) {
        SelectObject(dc, FontOf(fragment.font));
        SetTextColor(dc, ToColorRef(fragment.color));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, fragment.rect.x, fragment.rect.y, fragment.content.data(),
                 static_cast<int>(fragment.content.size()));
    });
}

} // namespace qel
