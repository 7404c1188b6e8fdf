/*
 * Tests scrolling and row layout of the list controls in a real window. The first test builds a
 * scroll pane from a description and works it by wheel, click and drag; the second loads the
 * gallery and changes its list through the control tree.
 */
#include "ui/controls/list_ctrl.h"
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

using List = UiTest;

TEST_F(List, ScrollsByWheelPageAndThumbWithinItsWindow)
{
    auto& pane =
        Build<CScrollPaneCtrl>(Describe(L"scrollpane", L"v_outer_ref=track v_inner_ref=thumb top=50 height=100",
                                        {Describe(L"listitemcontainer", L"name=inner_content right=-14",
                                                  {Describe(L"listitem", L"height=300 bg_color=ffff0000"),
                                                   Describe(L"listitem", L"height=100 bg_color=ff00ff00")})}));
    const CControl& content = *pane.FindChild(L"inner_content");
    // The items are 300 + 100 = 400 high in a window of 100, so the thumb takes a quarter of 100.
    EXPECT_EQ(pane.ThumbHeight(), 25);

    Wheel({10, 60}, -WHEEL_DELTA);
    EXPECT_EQ(content.GetRect().y, 50 - 40);
    Click({292, 145});
    EXPECT_EQ(pane.Position(), 60);

    // The drag ends far below and beside the bar: the thumb must stop at its end, and the capture
    // must be released all the same.
    Mouse(WM_LBUTTONDOWN, {292, 120});
    Mouse(WM_MOUSEMOVE, {0, 900});
    Mouse(WM_LBUTTONUP, {0, 900});
    EXPECT_EQ(GetCapture(), nullptr);
    pane_->Invalidate();
    // At the end 400 - 100 = 300 is scrolled away, exactly the red item, which leaves the green
    // one to fill the window.
    EXPECT_EQ(Ink([](Argb pixel) { return pixel == kGreen; }), (Rect{0, 50, 286, 100}));
    EXPECT_EQ(Ink(), pane.GetRect().Intersect({0, 0, 299, 200}));
}

TEST_F(List, TakesOnlyRowsAndFollowsTheirHeight)
{
    // Not a list row. It reports its end through a reference, since the test can't ask the control
    // once it is gone.
    struct Stranger : CControl
    {
        explicit Stranger(bool& flag) : destroyed(flag) {}
        void OnDestroy() override { destroyed = true; }
        bool& destroyed;
    };
    ASSERT_TRUE(pane_->Add<CPane>().Load(L"gallery"));
    const auto& list = *pane_->FindChild(L"gallery")->FindChild<CListCtrl>(L"files");
    const auto& scroll = *list.FindChild<CListScrollCtrl>(L"list_scroll");
    CControl& row = *list.Items()->GetChildren()[0];
    EXPECT_EQ(row.GetChildren()[1]->GetRect().x, 545) << "under its heading, once the window has its size";

    bool destroyed = false;
    EXPECT_EQ(list.Items()->AddChild(std::make_unique<Stranger>(destroyed)), nullptr);
    EXPECT_TRUE(destroyed);

    row.bottom.SetRelative(row.top, 79);
    row.OnEvent(ControlEvent::HeightChanged, row, 0);
    // The bottom edge lies 79 below the top one and belongs to the row, which is thus 80 high.
    EXPECT_EQ(list.Items()->GetChildren()[1]->GetRect().y, row.GetRect().y + 80);
    EXPECT_EQ(scroll.ThumbHeight(), 44);
}

} // namespace
} // namespace qel::test
