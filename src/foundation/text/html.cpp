#include "foundation/text/html.h"

#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {

namespace {

constexpr std::wstring_view kFormattingTags[] = {L"b", L"br", L"center", L"em", L"i", L"p", L"strong", L"u"};
constexpr size_t kLongestKeptMarkup = 16;

bool IsFormattingTag(std::wstring_view inside)
{
    const std::wstring_view name = inside.starts_with(L'/') ? inside.substr(1) : TrimRight(inside, L" /");
    return std::ranges::any_of(kFormattingTags, [&](std::wstring_view tag) { return EqualsNoCase(name, tag); });
}

bool IsReferenceName(std::wstring_view name)
{
    return !name.empty() && std::ranges::all_of(name, [](wchar_t c) {
        return c == L'#' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    });
}

/// The length of the harmless tag or character reference with which `html` begins; 0 when it begins otherwise.
size_t HarmlessMarkupLength(std::wstring_view html)
{
    const bool is_tag = html.starts_with(L'<');
    if (!is_tag && !html.starts_with(L'&'))
        return 0;

    const size_t end = html.substr(0, kLongestKeptMarkup).find(is_tag ? L'>' : L';');
    if (end == html.npos)
        return 0;

    const std::wstring_view inside = html.substr(1, end - 1);
    return (is_tag ? IsFormattingTag(inside) : IsReferenceName(inside)) ? end + 1 : 0;
}

} // namespace

std::wstring EscapeHtml(std::wstring_view text)
{
    constexpr std::wstring_view kSpecial = L"&<>\"'";
    constexpr std::wstring_view kReferences[] = {L"&amp;", L"&lt;", L"&gt;", L"&quot;", L"&#39;"};

    std::wstring html;
    for (const wchar_t character : text)
    {
        if (const size_t index = kSpecial.find(character); index != kSpecial.npos)
            html += kReferences[index];
        else
            html += character;
    }
    return html;
}

std::wstring KeepSimpleFormatting(std::wstring_view html)
{
    std::wstring safe;
    while (!html.empty())
    {
        const size_t kept = HarmlessMarkupLength(html);
        safe += kept != 0 ? std::wstring(html.substr(0, kept)) : EscapeHtml(html.substr(0, 1));
        html.remove_prefix(std::max<size_t>(kept, 1));
    }
    return safe;
}

} // namespace qel
