/*
 * Checks text controls by what they draw, raise and report. Each test builds a control from
 * attribute text inside the fixture's window, then reads the bounds of the ink, single pixels,
 * raised events or window sizes. Most expectations compare a styled control with a plain one, so
 * they don't rest on the exact shape of the letters. The edit box is a real child window, so its
 * tests ask Windows about it directly.
 */
#include "ui/controls/qel_edit_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"
#include "ui/controls/text_button_ctrl.h"
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

using TextControl = UiTest;

// The margin keeps white text out: 255 is not above 255 + 60. A blended edge of a red letter, say
// red 128 over green 0, still counts.
bool IsReddish(Argb pixel)
{
    return Red(pixel) > Green(pixel) + 60;
}

TEST_F(TextControl, IsAlignedAndSpaced)
{
    // Destroys the control before returning, so that the next measurement sees no ink but its own.
    const auto ink_of = [&](const std::wstring& attributes, const wchar_t* text) {
        CControl& control = Build(Describe(L"text", L"font_size=14 font_color=ffffffff " + attributes, {}, text));
        const Rect ink = Ink();
        control.Destroy();
        return ink;
    };
    const Rect plain = ink_of(L"", L"한글 text");
    // A rectangle equals its intersection with another only when it lies wholly inside it.
    EXPECT_EQ(plain.Intersect({0, 0, 80, 20}), plain);
    EXPECT_GT(plain.width, 40);

    EXPECT_EQ(ink_of(L"hpadding=7 vpadding=9", L"한글 text"), plain.Moved({7, 9}));
    // An outline adds a pixel on every side, hence the negative inset.
    EXPECT_EQ(ink_of(L"top=20 font_style=outline outline_color=ffff0000", L"한글 text"),
              plain.Moved({0, 20}).Inset(-1, -1));
    const Rect far_corner = ink_of(L"halign=RIGHT valign=bottom", L"한글 text");
    // The pane is 300 by 200, so this is its bottom right corner. An unchanged extent means that
    // nothing was cut off.
    EXPECT_EQ(far_corner.Intersect({220, 180, 80, 20}).Extent(), plain.Extent());
    // Three lines have two gaps, and 2 * 8 makes 16.
    EXPECT_EQ(ink_of(L"line_space=8", L"H\nH\nH").height, ink_of(L"", L"H\nH\nH").height + 16);
    EXPECT_EQ(ink_of(L"font_size=0", L"text"), Rect{});
}

TEST_F(TextControl, ButtonsAnswerThePointer)
{
    Build(Describe(L"textbutton", L"name=t font_size=14 font_color=ffffffff height=30", {}, L"Link"));
    const Rect plain = Ink();
    Click({5, 5});
    EXPECT_GT(Ink().EndY(), plain.EndY()) << "the underline";
    EXPECT_THAT(pane_->TakeEvents(), testing::ElementsAre(RaisedEvent{ControlEvent::Click, L"t"}));

    Build(Describe(L"qeltextbutton", L"font_size=60 font_color=ff1020f0 top=50", {}, L"H"));
    // Each channel gains 0x24 and stops at 0xFF: 10 becomes 34, 20 becomes 44, and F0 would pass
    // the top.
    const auto lightened = [](Argb pixel) { return pixel == 0xFF3444FF; };
    EXPECT_EQ(Ink(lightened), Rect{});
    Mouse(WM_MOUSEMOVE, {5, 55});
    EXPECT_NE(Ink(lightened), Rect{});
}

TEST_F(TextControl, RichTextColoursARangeUntilTheNextText)
{
    Build(Describe(L"region", L"left=200 bg_color=ff0000ff"));
    auto& text =
        Build<CRichTextCtrl>(Describe(L"richtext", L"top=10 font_size=14 font_color=ffffffff", {}, L"첫째\r\n둘째"));
    const int line = text.GetNaturalSize(300).value().height / 2;
    EXPECT_EQ(Pixel({250, 15}), kBlue) << "what lies below shows through";

    // The line break takes indices 2 and 3, so 4 is the first letter of the second line; the end,
    // 5, is exclusive.
    ASSERT_TRUE(text.SetRangeColor(4, 5, RGB(255, 0, 0)));
    text.Invalidate();
    const Rect red = Ink(IsReddish);
    EXPECT_NE(red, Rect{});
    EXPECT_EQ(red.Intersect({0, 8 + line, 18, line}), red) << "the first letter of the second line";

    // The range spans the whole old text, so any colour that outlived SetText would show in the
    // new one.
    ASSERT_TRUE(text.SetRangeColor(0, 6, RGB(255, 0, 0)) && text.SetText(L"plain"));
    text.Invalidate();
    EXPECT_EQ(Ink(IsReddish), Rect{});
}

TEST_F(TextControl, RichTextWrapsAndGrowsItsWindow)
{
    auto& text = Build<CRichTextCtrl>(Describe(L"richtext", L"width=100 font_size=14 font_color=ffffffff"));
    text.SetText(L"one");
    const int line = text.GetNaturalSize(100).value().height;
    text.SetText(L"several words that need more than two lines");
    const int height = text.GetNaturalSize(100).value().height;
    EXPECT_GE(height, 3 * line);
    // Given enough width the same text is one line again, so the height above came from wrapping
    // alone.
    EXPECT_EQ(text.GetNaturalSize(1000).value().height, line);

    text.FitWindowToText();
    UpdateWindow(View());
    EXPECT_EQ(WindowRect(window_.Handle()).height, kPaneSize.height + height + 10);
    EXPECT_NEAR(Ink().EndY(), height, line / 2);
}

TEST_F(TextControl, EditBoxMasksAndLimitsItsTextAndGoesWithItsControl)
{
    auto& box = Build<CQelEditCtrl>(Describe(L"qeledit", L"height=20"));
    const HWND edit = box.EditWindow();
    for (int i = 0; i < 40; ++i)
        SendMessageW(edit, WM_CHAR, L'i', 0);
    EXPECT_EQ(GetWindowTextLengthW(edit), 32);
    EXPECT_NE(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);

    // The handle was fetched beforehand, because the box can't be asked for it any more.
    box.Destroy();
    EXPECT_FALSE(IsWindow(edit));
}

TEST_F(TextControl, EditBoxIsMadeOnceHoweverItsViewIsSized)
{
    auto& box = Build<CQelEditCtrl>(Describe(L"qeledit", L"height=20"));
    // Walks the view's direct children, each search resuming after the last window found.
    const auto edit_boxes = [&] {
        int count = 0;
        for (HWND child = FindWindowExW(View(), nullptr, L"EDIT", nullptr); child;
             child = FindWindowExW(View(), child, L"EDIT", nullptr))
            ++count;
        return count;
    };
    ASSERT_EQ(edit_boxes(), 1);

    // A new size lays the control out again, and makes nothing anew.
    PlaceWindow(window_.Handle(), {100, 100, 420, 260});
    box.SetSize({80, 20});
    EXPECT_EQ(edit_boxes(), 1);
    EXPECT_EQ(box.GetRect(), (Rect{0, 0, 80, 20}));
}

} // namespace
} // namespace qel::test
