#pragma once

#include "ui/core/canvas.h"
#include "ui/core/picture.h"
#include "ui/html/html_layout.h"

namespace qel {

/// The files of a web page's images, by their "src".
using PageImages = std::map<std::wstring, Bytes, std::less<>>;

/// The fonts and images of one page, and the drawing that is done with them.
class PagePainter final : public PageMetrics
{
public:
    /// An image that isn't among `downloaded` is looked for in the resource library, and then among the skin's files.
    explicit PagePainter(const PageImages& downloaded = {});

    Size MeasureText(std::wstring_view text, const PageFont& font) override;
    Size MeasureImage(std::wstring_view source) override { return PictureOf(source).Extent(); }

    void Paint(Canvas& canvas, const PageLayout& layout);

private:
    HFONT FontOf(const PageFont& font);
    const Picture& PictureOf(std::wstring_view source);
    void DrawText(Canvas& canvas, const PageFragment& fragment);

    std::map<PageFont, UniqueGdi<HFONT>> fonts_;
    std::map<std::wstring, Picture, std::less<>> pictures_;
    UniqueDc measuring_dc_{CreateCompatibleDC(nullptr)};
};

} // namespace qel
