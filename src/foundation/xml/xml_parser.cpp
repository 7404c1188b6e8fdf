#include "foundation/xml/xml_parser.h"

#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <cwchar>
#include <optional>

namespace qel {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;
constexpr wchar_t kQuote = L'"';
constexpr std::wstring_view kCommentStart = L"<!--";
constexpr std::wstring_view kCommentEnd = L"-->";
constexpr std::wstring_view kWordEnds = L" \r\n\t\"</>=";

/// Longer marks come before those that they begin with.
constexpr std::wstring_view kMarks[] = {L"</", L"<?", L"<", L"/>", L"?>", L">", L"="};

constexpr std::pair<std::wstring_view, wchar_t> kNamedEntities[] = {
    {L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''},
};

std::optional<wchar_t> ResolveEntity(std::wstring_view name)
{
    const auto code_unit = [name](std::wstring_view prefix, int base) {
        return static_cast<wchar_t>(std::wcstoul(std::wstring(name.substr(prefix.size())).c_str(), nullptr, base));
    };

    if (name.starts_with(L"#x"))
        return code_unit(L"#x", kHexadecimal);
    if (name.starts_with(L"#"))
        return code_unit(L"#", kDecimal);

    for (const auto& [known, character] : kNamedEntities)
    {
        if (name == known)
            return character;
    }
    return std::nullopt;
}

/// Reads a document from the front. A part that fails leaves the reader where it stopped, and its parent goes on there.
class Reader
{
public:
    explicit Reader(std::wstring_view text) : rest_(text) {}

    /// Whether the declaration, if there is one, names UTF-8. One without an end leaves nothing to read.
    bool ReadDeclaration()
    {
        if (!SkipBlanksAndComments() || !Accept(L"<?"))
            return false;

        bool is_utf8 = false;
        for (std::wstring token = ReadToken(); token != L"?>"; token = ReadToken())
        {
            if (token.empty())
                return GiveUp();
            is_utf8 = is_utf8 || token == L"\"utf-8\"";
        }
        return is_utf8;
    }

    std::unique_ptr<CSimpleXmlNode> ParseElement(size_t depth = 1)
    {
        if (depth > CSimpleXmlParser::kMaxDepth)
            GiveUp();
        // Called only for the root or where a "<" stands, so a failure here needs no step back.
        if (ReadToken() != L"<")
            return nullptr;

        auto node = std::make_unique<CSimpleXmlNode>(ReadToken());
        for (std::wstring token = ReadToken(); token != L">"; token = ReadToken())
        {
            if (token.empty())
                return nullptr;
            if (token == L"/>")
                return node;
            ParseAttribute(*node, std::move(token));
        }

        if (!ParseContent(*node, depth) || ReadToken() != node->GetName() || ReadToken() != L">")
            return nullptr;
        return node;
    }

    /// False, leaving nothing to read, when `end` never comes.
    bool SkipPast(std::wstring_view end)
    {
        const size_t found = rest_.find(end);
        if (found == kNotFound)
            return GiveUp();

        rest_.remove_prefix(found + end.size());
        return true;
    }

private:
    void ParseAttribute(CSimpleXmlNode& node, std::wstring name)
    {
        if (ReadToken() != L"=")
            return;

        const std::wstring value = ReadToken();
        if (value.size() >= 2 && value.starts_with(kQuote) && value.ends_with(kQuote))
            node.AddAttribute({std::move(name), value.substr(1, value.size() - 2)});
    }

    /// Reads up to and including the "</" of the end tag.
    bool ParseContent(CSimpleXmlNode& node, size_t depth)
    {
        for (;;)
        {
            const std::wstring_view with_blanks = rest_;
            const bool follows_comment = TrimLeft(rest_).starts_with(kCommentStart);
            if (!SkipBlanksAndComments() || rest_.find(L'<') == kNotFound)
                return GiveUp();

            if (Accept(L"</"))
                return true;

            if (Accept(L"<?"))
            {
                SkipPast(L"?>");
            }
            else if (rest_.starts_with(L'<'))
            {
                node.AddChild(ParseElement(depth + 1));
            }
            else
            {
                // Blanks before a text belong to it, unless they follow a comment.
                if (!follows_comment)
                    rest_ = with_blanks;
                node.SetText(DecodeXmlEntities(Take(rest_.find(L'<'))));
            }
        }
    }

    /// A mark, a word, or a quoted text with its quotes. Empty when nothing more can be read.
    std::wstring ReadToken()
    {
        if (!SkipBlanksAndComments())
            return {};

        for (const std::wstring_view mark : kMarks)
        {
            if (Accept(mark))
                return std::wstring(mark);
        }
        if (!rest_.starts_with(kQuote))
            return std::wstring(Take(rest_.find_first_of(kWordEnds)));

        const size_t closing = rest_.find(kQuote, 1);
        if (closing == kNotFound)
        {
            GiveUp();
            return {};
        }
        return DecodeXmlEntities(Take(closing + 1));
    }

    /// False at a comment that has no end.
    bool SkipBlanksAndComments()
    {
        for (rest_ = TrimLeft(rest_); rest_.starts_with(kCommentStart); rest_ = TrimLeft(rest_))
        {
            if (!SkipPast(kCommentEnd))
                return false;
        }
        return true;
    }

    bool Accept(std::wstring_view mark)
    {
        if (!rest_.starts_with(mark))
            return false;

        rest_.remove_prefix(mark.size());
        return true;
    }

    std::wstring_view Take(size_t count)
    {
        const std::wstring_view taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    /// Drops the rest of the document, which fails every element that is still open.
    bool GiveUp()
    {
        rest_ = {};
        return false;
    }

    std::wstring_view rest_;
};

} // namespace

bool CSimpleXmlParser::Parse(std::string_view document)
{
    std::wstring text = AnsiToWide(document);
    Reader reader(text);
    if (reader.ReadDeclaration())
    {
        text = ToWideString(document);
        reader = Reader(text);
        // The declaration's end, not its first ">", which a comment or a value before the end may hold.
        reader.SkipPast(L"?>");
    }

    root_ = reader.ParseElement();
    return root_ != nullptr;
}

std::wstring DecodeXmlEntities(std::wstring_view text)
{
    std::wstring decoded;
    for (;;)
    {
        const size_t start = text.find(L'&');
        const size_t end = text.find(L';', start);
        if (end == kNotFound)
            return decoded.append(text);

        const std::optional<wchar_t> character = ResolveEntity(text.substr(start + 1, end - start - 1));
        if (!character)
            return {};

        decoded.append(text.substr(0, start)).push_back(*character);
        text.remove_prefix(end + 1);
    }
}

} // namespace qel
