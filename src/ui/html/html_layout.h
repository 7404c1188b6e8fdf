#pragma once

#include "ui/html/html_style.h"

namespace qel {

/// What laying out a page has to ask.
class PageMetrics
{
public:
    virtual Size MeasureText(std::wstring_view text, const PageFont& font) = 0;
    /// Empty for an image that isn't to be had.
    virtual Size MeasureImage(std::wstring_view source) = 0;

protected:
    ~PageMetrics() = default;
};

/// One thing to draw.
struct PageFragment
{
    enum class Kind
    {
        Fill,
        Text,
        Image,
    };

    Kind kind = Kind::Fill;
    Rect rect;
    Argb color = 0;
    /// The text, or the image's source.
    std::wstring content;
    PageFont font;
    /// Points into the tree.
    std::wstring_view link;
};

struct PageLayout
{
    /// The body's, which also fills what the page leaves of its window.
    Argb background = 0xFF191919;
    /// Bottom first.
    std::vector<PageFragment> fragments;
    /// Of the blocks, tables and cells.
    std::map<const HtmlNode*, Size> sizes;
};

/// Sets the children of `root` in a column of that width. The result is good until the tree changes.
PageLayout LayOutPage(const HtmlNode& root, int width, PageMetrics& metrics);

} // namespace qel
