#include "ui/html/html_parser.h"

#include "foundation/base/win32.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr size_t kMaxLength = 256 * kKiB;
constexpr size_t kMaxDepth = 32;
constexpr size_t kMaxEntityLength = 10;
constexpr size_t kNone = std::wstring_view::npos;

constexpr std::wstring_view kEmptyTags[] = {L"br", L"img", L"hr", L"meta", L"link", L"input", L"base", L"col"};
constexpr std::wstring_view kUnshownTags[] = {L"script", L"style", L"title"};

constexpr std::pair<std::wstring_view, wchar_t> kEntities[] = {
    {L"amp", L'&'},     {L"lt", L'<'},       {L"gt", L'>'},      {L"quot", L'"'},     {L"apos", L'\''},
    {L"nbsp", 0x00A0},  {L"copy", 0x00A9},   {L"reg", 0x00AE},   {L"middot", 0x00B7}, {L"ndash", 0x2013},
    {L"mdash", 0x2014}, {L"lsquo", 0x2018},  {L"rsquo", 0x2019}, {L"ldquo", 0x201C},  {L"rdquo", 0x201D},
    {L"bull", 0x2022},  {L"hellip", 0x2026},
};

bool IsOneOf(std::wstring_view tag, std::span<const std::wstring_view> tags)
{
    return std::ranges::find(tags, tag) != tags.end();
}

/// Empty for a number that is no character.
std::wstring FromCodePoint(uint32_t code)
{
    constexpr uint32_t kFirstAstral = 0x10000;
    constexpr uint32_t kLast = 0x10FFFF;
    constexpr int kLowBits = 10;
    if (code == 0 || code > kLast)
        return {};
    if (code < kFirstAstral)
        return {static_cast<wchar_t>(code)};

    code -= kFirstAstral;
    return {static_cast<wchar_t>(HIGH_SURROGATE_START + (code >> kLowBits)),
            static_cast<wchar_t>(LOW_SURROGATE_START + code % (1 << kLowBits))};
}

/// What stands between "&" and ";". Empty when that is no entity.
std::wstring ResolveEntity(std::wstring_view name)
{
    if (StartsWithNoCase(name, L"#x"))
        return FromCodePoint(ParseNumber<uint32_t>(name.substr(2), kHexadecimal).value_or(0));
    if (name.starts_with(L'#'))
        return FromCodePoint(ParseNumber<uint32_t>(name.substr(1)).value_or(0));

    for (const auto& [known, character] : kEntities)
    {
        if (known == name)
            return {character};
    }
    return {};
}

std::wstring ResolveEntities(std::wstring_view text)
{
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const size_t length = text[i] == L'&' ? text.substr(i + 1, kMaxEntityLength).find(L';') : kNone;
        const std::wstring entity = length == kNone ? std::wstring() : ResolveEntity(text.substr(i + 1, length));
        if (entity.empty())
        {
            result += text[i];
        }
        else
        {
            result += entity;
            i += length + 1;
        }
    }
    return result;
}

class Parser
{
public:
    explicit Parser(std::wstring_view html) : rest_(html.substr(0, kMaxLength)) {}

    std::vector<HtmlNode> Parse()
    {
        while (!rest_.empty())
        {
            if (Skip(L"<!--"))
                SkipPast(L"-->");
            else if (Skip(L"<!") || Skip(L"<?"))
                SkipPast(L">");
            else if (Skip(L"</"))
                ReadEndTag();
            else if (AtStartTag())
                ReadStartTag();
            else
                ReadText();
        }
        CloseFrom(1);
        return std::move(open_.front().children);
    }

private:
    bool AtStartTag() const
    {
        return rest_.size() > 1 && rest_[0] == L'<' &&
               ((rest_[1] >= L'a' && rest_[1] <= L'z') || (rest_[1] >= L'A' && rest_[1] <= L'Z'));
    }

    std::wstring_view Take(size_t length)
    {
        const std::wstring_view taken = rest_.substr(0, length);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    std::wstring_view TakeUntil(std::wstring_view stops) { return Take(rest_.find_first_of(stops)); }
    void SkipAny(std::wstring_view characters) { Take(rest_.find_first_not_of(characters)); }
    bool Skip(std::wstring_view start) { return rest_.starts_with(start) && !Take(start.size()).empty(); }

    void SkipPast(std::wstring_view end)
    {
        Take(rest_.find(end));
        Take(end.size());
    }

    void ReadText() { open_.back().children.push_back({.text = ResolveEntities(Take(rest_.find(L'<', 1)))}); }

    std::wstring ReadName() { return ToLower(TakeUntil(L" \t\r\n/>=")); }

    std::wstring ReadValue()
    {
        SkipAny(kWhiteSpace);
        for (const std::wstring_view quote : {L"\"", L"'"})
        {
            if (Skip(quote))
            {
                const std::wstring_view value = TakeUntil(quote);
                Skip(quote);
                return ResolveEntities(value);
            }
        }
        return ResolveEntities(TakeUntil(L" \t\r\n>"));
    }

    void ReadAttributes(HtmlNode& element)
    {
        for (;;)
        {
            SkipAny(L" \t\r\n/");
            if (rest_.empty() || Skip(L">"))
                return;

            std::wstring name = ReadName();
            SkipAny(kWhiteSpace);
            element.attributes.emplace(std::move(name), Skip(L"=") ? ReadValue() : std::wstring());
        }
    }

    void ReadStartTag()
    {
        Skip(L"<");
        HtmlNode element{.tag = ReadName()};
        ReadAttributes(element);
        if (IsOneOf(element.tag, kUnshownTags))
            return SkipContentOf(element.tag);

        CloseImplied(element.tag);
        if (IsOneOf(element.tag, kEmptyTags) || open_.size() > kMaxDepth)
            open_.back().children.push_back(std::move(element));
        else
            open_.push_back(std::move(element));
    }

    void SkipContentOf(std::wstring_view tag)
    {
        do
            SkipPast(L"</");
        while (!rest_.empty() && !StartsWithNoCase(rest_, tag));
        SkipPast(L">");
    }

    void ReadEndTag()
    {
        Close(ReadName(), {});
        SkipPast(L">");
    }

    /// Cells, rows, paragraphs and list items need no end tag before the next of their kind.
    void CloseImplied(std::wstring_view tag)
    {
        if (tag == L"td" || tag == L"th")
        {
            Close(L"td", L"tr");
            Close(L"th", L"tr");
        }
        else if (tag == L"tr")
        {
            Close(tag, L"table");
        }
        else if ((tag == L"p" || tag == L"li") && open_.back().tag == tag)
        {
            Close(tag, {});
        }
    }

    /// Closes the innermost open `tag`, unless a `boundary` was opened since.
    void Close(std::wstring_view tag, std::wstring_view boundary)
    {
        for (size_t depth = open_.size() - 1; depth > 0 && open_[depth].tag != boundary; --depth)
        {
            if (open_[depth].tag == tag)
                return CloseFrom(depth);
        }
    }

    void CloseFrom(size_t depth)
    {
        while (open_.size() > depth)
        {
            HtmlNode element = std::move(open_.back());
            open_.pop_back();
            open_.back().children.push_back(std::move(element));
        }
    }

    std::wstring_view rest_;
    /// The elements that have begun and not ended, inside one that stands for the whole.
    std::vector<HtmlNode> open_{1};
};

} // namespace

std::wstring_view HtmlNode::Attribute(std::wstring_view name) const
{
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::wstring_view() : found->second;
}

HtmlNode* HtmlNode::FindById(std::wstring_view id)
{
    if (!id.empty() && Attribute(L"id") == id)
        return this;

    for (HtmlNode& child : children)
    {
        if (HtmlNode* found = child.FindById(id))
            return found;
    }
    return nullptr;
}

std::vector<HtmlNode> ParseHtml(std::wstring_view html)
{
    return Parser(html).Parse();
}

std::wstring DecodePage(ByteView bytes)
{
    constexpr std::string_view kUtf16Mark = "\xFF\xFE";
    const std::string_view text = AsText(bytes);
    if (text.starts_with(kUtf16Mark))
        return WideFromBytes(bytes.subspan(kUtf16Mark.size()));

    const bool is_utf8 =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0) > 0;
    return is_utf8 ? Utf8ToUtf16(bytes) : FromCodePage(text, CP_ACP);
}

} // namespace qel
