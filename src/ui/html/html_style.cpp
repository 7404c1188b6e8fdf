#include "ui/html/html_style.h"

#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr int kLargestFont = 200;
constexpr int kLargestLength = 10000;
constexpr Argb kLinkColor = 0xFF5AA9FF;

/// The colours that the publisher's messages ask for by name.
constexpr std::pair<std::wstring_view, Argb> kClassColors[] = {
    {L"FcWh", kOpaqueWhite},
    {L"FcRd", 0xFFFF5A5F},
    {L"FcBl", kLinkColor},
};

/// The attributes that older pages use in place of a style's properties.
constexpr std::pair<std::wstring_view, std::wstring_view> kStyleAttributes[] = {
    {L"align", L"text-align"}, {L"bgcolor", L"background-color"},
    {L"color", L"color"},      {L"text", L"color"},
    {L"width", L"width"},      {L"height", L"height"},
};

/// "#rrggbb" or "#rgb".
std::optional<Argb> ParseColor(std::wstring_view text)
{
    if (!text.starts_with(L'#'))
        return std::nullopt;

    std::wstring digits(text.substr(1));
    if (digits.size() == 3)
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    const std::optional<Argb> rgb = digits.size() == 6 ? ParseNumber<Argb>(digits, kHexadecimal) : std::nullopt;
    return rgb ? std::optional(*rgb | kOpaqueBlack) : std::nullopt;
}

/// "12" or "12px".
std::optional<int> ParsePixels(std::wstring_view text)
{
    const std::optional<uint32_t> number = ParseNumber<uint32_t>(TrimRight(text, L"px"));
    return number ? std::optional(static_cast<int>(std::min<uint32_t>(*number, kLargestLength))) : std::nullopt;
}

std::optional<PageLength> ParseLength(std::wstring_view text)
{
    const std::optional<int> value = ParsePixels(TrimRight(text, L"%"));
    return value ? std::optional(PageLength{*value, text.ends_with(L'%')}) : std::nullopt;
}

/// One to four lengths, clockwise from the top; a missing one is that of the opposite side.
Insets ParsePadding(std::wstring_view text)
{
    const std::vector<std::wstring_view> words = SplitNonEmpty(text, kWhiteSpace);
    const auto side = [&](size_t index, int opposite) {
        return index < words.size() ? ParsePixels(words[index]).value_or(0) : opposite;
    };
    const int top = side(0, 0);
    const int right = side(1, top);
    return {.left = side(3, right), .top = top, .right = right, .bottom = side(2, top)};
}

PageAlignment ParseAlignment(std::wstring_view text)
{
    if (text == L"center")
        return PageAlignment::Center;
    return text == L"right" ? PageAlignment::Right : PageAlignment::Left;
}

void ApplyProperty(ElementStyle& style, std::wstring_view property, std::wstring_view value)
{
    if (property == L"color")
        style.color = ParseColor(value).value_or(style.color);
    else if (property == L"background-color" || property == L"background")
        style.background = ParseColor(value).value_or(style.background);
    else if (property == L"font-size")
        style.font.size = std::clamp(ParsePixels(value).value_or(style.font.size), 1, kLargestFont);
    else if (property == L"font-weight")
        style.font.bold = value == L"bold" || LeadingInt(value) >= FW_SEMIBOLD;
    else if (property == L"line-height" && value.ends_with(L"px"))
        style.line_height = ParsePixels(value).value_or(style.line_height);
    else if (property == L"text-align")
        style.alignment = ParseAlignment(value);
    else if (property == L"padding")
        style.padding = ParsePadding(value);
    else if (property == L"width")
        style.width = ParseLength(value);
    else if (property == L"height")
        style.height = ParseLength(value);
}

void ApplyTag(ElementStyle& style, const HtmlNode& element)
{
    const std::wstring& tag = element.tag;
    if (tag == L"b" || tag == L"strong" || tag == L"th" || tag == L"h1" || tag == L"h2" || tag == L"h3")
    {
        style.font.bold = true;
    }
    else if (tag == L"center")
    {
        style.alignment = PageAlignment::Center;
    }
    else if (tag == L"a" && !element.Attribute(L"href").empty())
    {
        style.link = element.Attribute(L"href");
        style.font.underline = true;
        style.color = kLinkColor;
    }
}

} // namespace

ElementStyle ComputeStyle(const HtmlNode& element, const InheritedStyle& parent)
{
    ElementStyle style{parent};
    ApplyTag(style, element);

    for (const std::wstring_view name : SplitNonEmpty(element.Attribute(L"class"), kWhiteSpace))
    {
        for (const auto& [known, color] : kClassColors)
        {
            if (EqualsNoCase(name, known))
                style.color = color;
        }
    }

    for (const auto& [attribute, property] : kStyleAttributes)
    {
        if (const std::wstring_view value = Trim(element.Attribute(attribute)); !value.empty())
            ApplyProperty(style, property, ToLower(value));
    }

    const std::wstring declarations = ToLower(element.Attribute(L"style"));
    for (const std::wstring_view declaration : SplitNonEmpty(declarations, L";"))
    {
        if (const size_t colon = declaration.find(L':'); colon != std::wstring_view::npos)
            ApplyProperty(style, Trim(declaration.substr(0, colon)), Trim(declaration.substr(colon + 1)));
    }
    return style;
}

} // namespace qel
