/*
 * Fixes what CSimpleXmlParser accepts, which differs from standard XML in many places. Parse
 * builds a tree that the parser owns, Root gives its top or null after a failure, and the nodes
 * are then searched by name or index. The last test makes sure that hostile sizes end in a result
 * and not in a stack overflow.
 */
#include "foundation/xml/xml_parser.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

/// The root's text, or nothing when the parse fails.
std::optional<std::wstring> RootText(std::string_view document)
{
    CSimpleXmlParser parser;
    if (!parser.Parse(document))
        return std::nullopt;
    // The text is copied into the result before the parser and its tree go away.
    return parser.Root()->GetText();
}

std::string Repeat(std::string_view text, size_t times)
{
    std::string repeated;
    while (times-- > 0)
        repeated += text;
    return repeated;
}

TEST(Xml, AnElementHasTheLastTextBelowIt)
{
    // A later text replaces an earlier one, also from a child, and a child without text leaves it
    // empty. Text of blanks alone doesn't count. An unknown entity empties the text, and only the
    // lower-case "utf-8" switches the encoding.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {" <!-- c --> <a/> ignored", L""},
        {"<a>x<b/></a>", L""},
        {"<a>x<b>y</b> </a>", L"y"},
        {"<a><b>y</b>z</ a >", L"z"},
        {"<a> x </a>", L" x "},
        {"<a><!-- c --> text</a>", L"text"},
        {"<a>\"x</a>", L"\"x"},
        {"<a>x<?pi y?></a>", L"x"},
        {"<a><b></c>x</a>", L">x"},
        {"<a>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#x1AC00;</a>", L"<&>\"'AB가"},
        {"<a>&nbsp;x</a>", L""},
        {"<a>x & y</a>", L"x & y"},
        {"<?xml encoding=\"utf-8\"?><a>가</a>", L"가"},
        {"<?xml encoding=\"UTF-8\"?><a>\xB0\xA1</a>", L"가"},
        {"<a>\xB0\xA1</a>", L"가"},
    };
    for (const auto& [document, text] : cases)
        EXPECT_EQ(RootText(document), text) << document;
}

TEST(Xml, AFailedParseLeavesNoTree)
{
    for (const char* document : {"", "text", "\xEF\xBB\xBF<a/>", "<a>", "<a></A>", "<a><!-- c</a>", "<?xml <a/>",
                                 "<a b=\"1></a>", "<a b></a>", "<a / ></a>", "<a><?pi</a>", "</a>"})
    {
        CSimpleXmlParser parser;
        // Gives the parser a tree first, so that the failure has something to clear.
        ASSERT_TRUE(parser.Parse("<earlier/>"));
        EXPECT_FALSE(parser.Parse(document)) << document;
        EXPECT_EQ(parser.Root(), nullptr);
    }
}

TEST(Xml, KeepsWellFormedAttributesAndFindsTheFirst)
{
    CSimpleXmlParser parser;
    // Values without double quotes, as for c and d, are dropped without failing the parse. The
    // second b is kept, as the dump shows, but not found.
    ASSERT_TRUE(parser.Parse(R"(<a b="1" b="2" c=3 d='4' e = "&quot;x&quot;"><f url="?p=1&q=2">t</f></a>)"));

    EXPECT_EQ(parser.Root()->GetAttribute(L"b"), L"1");
    EXPECT_EQ(parser.Root()->GetAttribute(L"B"), L"");
    EXPECT_EQ(parser.Root()->Dump(),
              L"<a b=\"1\" b=\"2\" e=\"\"x\"\">\nt\n\t<f url=\"?p=1&q=2\">\n\tt\n\t</f>\n</a>\n");
}

TEST(Xml, AMissingChildIsReportedWithItsPath)
{
    CSimpleXmlParser parser;
    ASSERT_TRUE(parser.Parse("<root><item><b>1</b><b>2</b></item></root>"));
    const CSimpleXmlNode& item = parser.Root()->GetChild(L"item");
    // Gives the looked-up name or the exception's message, so both must have the same type.
    const auto message_of = [](auto look_up) {
        try
        {
            return look_up();
        }
        catch (const CSimpleXmlException& exception)
        {
            return exception.Message();
        }
    };

    EXPECT_EQ(item.FindChild(L"b")->GetText(), L"1");
    EXPECT_EQ(item.FindChild(L"x"), nullptr);
    EXPECT_EQ(item.FindChildren(L"b").size(), 2u);
    EXPECT_EQ(message_of([&] { return item.GetChild(L"x").GetName(); }), L"root.item.x not exist!");
    // There are two children, so 2 is the first index outside.
    EXPECT_EQ(message_of([&] { return item.GetChildAt(2).GetName(); }), L"root.item[2] is out of index!");
}

TEST(Xml, DeepNestingAndEndlessCommentsDoNotExhaustTheStack)
{
    const auto nested = [](size_t depth) { return Repeat("<a>", depth) + "x" + Repeat("</a>", depth); };
    EXPECT_EQ(RootText(nested(CSimpleXmlParser::kMaxDepth)), L"x");
    EXPECT_EQ(RootText(nested(CSimpleXmlParser::kMaxDepth + 1)), std::nullopt);
    // The depth must be refused on the way down, before the nesting uses up the stack.
    EXPECT_EQ(RootText(nested(100'000)), std::nullopt);

    // Comments add no depth, so their number must not cost stack, before the root or inside it.
    const std::string comments = Repeat("<!---->", 100'000);
    EXPECT_EQ(RootText(comments + "<a>" + comments + "x</a>"), L"x");
}

} // namespace
} // namespace qel::test
