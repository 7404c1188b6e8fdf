#pragma once

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/html/html_parser.h"

#include <compare>
#include <optional>

namespace qel {

struct PageFont
{
    /// Of the em, in pixels.
    int size = 12;
    bool bold = false;
    bool underline = false;

    auto operator<=>(const PageFont&) const = default;
};

enum class PageAlignment
{
    Left,
    Center,
    Right,
};

/// What an element hands down to those inside it. The defaults suit a dark skin.
struct InheritedStyle
{
    PageFont font;
    Argb color = 0xFFB4B4B4;
    PageAlignment alignment = PageAlignment::Left;
    /// 0 for one and a half times the font's size.
    int line_height = 0;
    /// Points into the tree.
    std::wstring_view link;

    int LineHeight() const { return line_height > 0 ? line_height : font.size * 3 / 2; }
};

struct PageLength
{
    int value = 0;
    bool is_percentage = false;

    int Within(int whole) const { return is_percentage ? ClampCoordinate(int64_t{whole} * value / 100) : value; }
};

struct ElementStyle : InheritedStyle
{
    Argb background = 0;
    Insets padding;
    std::optional<PageLength> width;
    std::optional<PageLength> height;
};

/// From the element's tag, its classes, its attributes and its "style", each overriding the one before.
ElementStyle ComputeStyle(const HtmlNode& element, const InheritedStyle& parent);

} // namespace qel
