/*
 * Exercises the base control: placing by anchors, stacking and hit testing, loading, repainting
 * and focus. Controls are built from attribute text into a pane of 300 by 200, and anchors that
 * refer to other controls are worked out when they are read. Tests therefore check positions again
 * after a window is resized, a control destroyed or a circle closed. Those that judge painting
 * read pixels of the back buffer.
 */
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

using Control = UiTest;

TEST_F(Control, IsPlacedByItsAnchors)
{
    Build(Describe(L"control", L"name=Title left=10 top=5 width=50 height=20"));
    // A right anchor names the last pixel, 299 here, so the middle is 149.
    Build(Describe(L"anchor", L"name=middle type=proportional:50:parent.left_anchor:parent.right_anchor"));

    // The title's last row is 5 + 20 - 1 = 24, so 5 below it is 29, which leaves a height of 171.
    // One past the middle is 150, but "middle.left_anchor" is that control's own left side, 0,
    // which gives 1. With a single anchor the other end is 0: a quarter of the way from 299 is
    // 224. Control names ignore case, while keywords such as "relative" don't.
    const std::pair<const wchar_t*, Rect> cases[] = {
        {L"", {0, 0, 300, 200}},
        {L"left=10 right=-10 top=absolute:7 height=3", {10, 7, 280, 3}},
        {L"top=relative:5:parent.title.bottom_anchor right=relative:0:this.left_anchor", {0, 29, 1, 171}},
        {L"left=relative:1:parent.middle width=10", {150, 0, 10, 200}},
        {L"left=relative:1:parent.middle.left_anchor width=10", {1, 0, 10, 200}},
        {L"left=proportional:25:parent.right_anchor width=10", {224, 0, 10, 200}},
        // What doesn't parse stays at 0.
        {L"left=Relative:5 top=absolute::5 width=10 height=10", {0, 0, 10, 10}},
        {L"left=relative:5:parent.nobody.left_anchor top=relative:5:parent.parent", {0, 0, 300, 200}},
    };
    for (const auto& [attributes, rect] : cases)
        EXPECT_EQ(Build(Describe(L"control", attributes)).GetRect(), rect) << testing::PrintToString(attributes);
}

TEST_F(Control, FollowsTheWindowsSize)
{
    // In a window 400 wide the last column is 399, and 399 - 9 gives 390.
    const CControl& corner = Build(Describe(L"region", L"left=relative:-9:parent.right_anchor bg_color=ffff0000"));
    PlaceWindow(window_.Handle(), {100, 100, 400, 250});
    UpdateWindow(View());

    EXPECT_EQ(corner.GetRect(), (Rect{390, 0, 10, 250}));
    EXPECT_EQ(Ink(), corner.GetRect());
}

TEST_F(Control, AnchorInACircleOrToADestroyedControlIsZero)
{
    // The right side follows from the left side and the width, so the left side ends up depending
    // on itself.
    const CControl& circle = Build(Describe(L"control", L"left=relative:1:this.right_anchor width=10"));
    EXPECT_EQ(circle.left.Evaluate(), 0);

    CAnchor twice;
    twice.SetProportional(twice, twice, 50);
    EXPECT_EQ(twice.Evaluate(), 0);

    CControl& base = Build(Describe(L"control", L"name=base left=40"));
    const CControl& follower = Build(Describe(L"control", L"left=relative:2:parent.base.left_anchor"));
    EXPECT_EQ(follower.left.Evaluate(), 42);
    // The whole anchor comes to 0, without even the offset of 2.
    base.Destroy();
    EXPECT_EQ(follower.left.Evaluate(), 0);
}

TEST_F(Control, DeepLayoutsEvaluateInFull)
{
    // Boxes in boxes, each from the middle of the one around it to its right edge.
    const std::wstring half = L"name=box left=proportional:50:parent.left_anchor:parent.right_anchor "
                              L"right=proportional:100:parent.left_anchor:"
                              L"parent.right_anchor";
    for (const int depth : {12, 40})
    {
        // Built from the innermost box outwards, each pass wrapping what exists so far.
        CCtrlResInfo nest = Describe(L"control", half);
        for (int level = 1; level < depth; ++level)
            nest = Describe(L"control", half, {nest});

        const CControl* box = &Build(nest);
        while (const CControl* inner = box->FindChild(L"box"))
            box = inner;
        // The left side goes 149, 224, 261, 280, 289, 294, 296, 297, 298 and stays there, as the
        // middle of 298 and 299 rounds down. Both depths are past that point.
        EXPECT_EQ(box->GetRect(), (Rect{298, 0, 2, 200})) << depth;
    }

    // A column of rows, each two below the one before.
    std::vector<CAnchor> rows(5001);
    rows.front().SetAbsolute(3);
    for (size_t row = 1; row < rows.size(); ++row)
        rows[row].SetRelative(rows[row - 1], 2);
    // The first row is at 3, and 5000 steps of 2 follow.
    EXPECT_EQ(rows.back().Evaluate(), 10003);

    // Each refers to the one before twice over: read path by path, these would take 2^100000 steps.
    std::vector<CAnchor> doubled(100000);
    // Both ends are equal, so 30 percent of the way between them is 7 again at every link.
    doubled.front().SetAbsolute(7);
    for (size_t i = 1; i < doubled.size(); ++i)
        doubled[i].SetProportional(doubled[i - 1], doubled[i - 1], 30);
    EXPECT_EQ(doubled.back().Evaluate(), 7);

    // The same, closed into a circle.
    doubled.front().SetRelative(doubled.back(), 1);
    // Read from inside the circle, not from the link that closes it.
    EXPECT_EQ(doubled[500].Evaluate(), 0);
}

TEST_F(Control, IsPaintedAndHitInStackingOrder)
{
    CControl& top = Build(Describe(L"region", L"zdepth=1 width=10 height=10 bg_color=ffff0000"));
    CControl& early = Build(Describe(L"region", L"width=30 height=10 bg_color=ff00ff00 selectable=true"));
    CControl& late = Build(Describe(L"region", L"width=20 height=10 bg_color=ff0000ff"));
    Build(Describe(L"control", L"zdepth=0 no_hit_test=true", {Describe(L"control", L"")}));
    Build(Describe(L"control", L"zdepth=0 visible=false", {Describe(L"region", L"bg_color=ffffff00")}));

    // The columns sit on both sides of each region's edge. The last two controls built have no
    // size and so fill the pane, yet at 30 the background shows and the pane is hit: a hidden
    // control and one without hit testing take their children with them.
    const std::tuple<int, Argb, CControl*> cases[] = {
        {9, kRed, &top}, {10, kBlue, &late}, {29, kGreen, &early}, {30, kBackground, pane_}};
    for (const auto& [x, color, control] : cases)
    {
        EXPECT_EQ(Pixel({x, 9}), color) << x;
        EXPECT_EQ(Engine().HitTest({x, 9}), control) << x;
    }
    // With a flag asked for, the search passes over the two regions on top that lack it.
    EXPECT_EQ(Engine().HitTest({0, 0}, ControlFlag::Selectable), &early);
}

TEST_F(Control, MissingImageDropsOnlyItsControl)
{
    // Controls whose picture can't be found are dropped, while an unknown type still becomes a
    // control. Its name shows that ignoring case stops at ASCII: "a" matches "A", but "É" doesn't
    // match "é".
    const CControl& group =
        Build(Describe(L"control", L"",
                       {Describe(L"image", L"file=none.png"), Describe(L"aniimage", L"file=none.png"),
                        Describe(L"check", L"file=none.png"), Describe(L"button", L"image_ref=no_image"),
                        Describe(L"unknown", L"name=Éa")}));

    EXPECT_EQ(group.GetChildren().size(), 1u);
    EXPECT_NE(group.FindChild(L"ÉA"), nullptr);
    EXPECT_EQ(group.FindChild(L"éa"), nullptr);
}

TEST_F(Control, RepaintsNoMoreThanWasInvalidated)
{
    Build(Describe(L"region",
                   L"left=10 top=10 width=50 height=50 bg_color=80ffffff border_color=80ff0000 border_size=2"));
    const Argb border = Pixel({11, 11});
    // Wiping the buffer without invalidating anything leaves as ink only what the next paint
    // redraws.
    Engine().BackBuffer()->Clear(kBackground);

    pane_->InvalidateRect({0, 0, 20, 15});
    EXPECT_EQ(Ink(), (Rect{10, 10, 10, 5}));
    // The colours are half transparent, so a second coat in the same paint would change this
    // pixel. The border is 2 wide: 11 is its last pixel and 12 the first inside.
    EXPECT_EQ(Pixel({11, 11}), border);
    EXPECT_NE(Pixel({12, 12}), border);
}

TEST_F(Control, FocusStartsAtTheFirstAutoFocusChildAndCycles)
{
    // Focus needs both attributes: "a" lacks auto_focus and the last control isn't focusable,
    // which leaves "b". From there the order wraps round to "a".
    const CControl& form = Build(Describe(L"pane", L"default_width=300 default_height=200",
                                          {Describe(L"control", L"name=a focusable=true"), Describe(L"control", L""),
                                           Describe(L"control", L"name=b focusable=true auto_focus=true"),
                                           Describe(L"control", L"auto_focus=true")}));
    EXPECT_EQ(Engine().RootPane(), pane_);
    EXPECT_EQ(Engine().Focused(), form.FindChild(L"b"));

    for (const wchar_t* next : {L"a", L"b"})
    {
        Engine().Focused()->OnEvent(ControlEvent::FocusNext, *Engine().Focused(), 0);
        EXPECT_EQ(Engine().Focused(), form.FindChild(next));
    }
}

} // namespace
} // namespace qel::test
