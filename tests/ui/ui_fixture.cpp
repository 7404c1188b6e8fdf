/*
 * Drives the toolkit inside a real window and reads back what it did. SetUp opens the gallery
 * window, registers a small layout and loads it into a RecordingPane; tests then send messages to
 * the view and look at the events the pane noted or at the back buffer's pixels. Tick expires the
 * timers by hand, so that nothing has to wait for them.
 */
#include "ui/ui_fixture.h"

#include "foundation/text/strings.h"
#include "support/environment.h"
#include "ui/core/resource_manager.h"

namespace qel {

void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << rect.width << 'x' << rect.height << " at " << rect.x << ',' << rect.y;
}

} // namespace qel

namespace qel::test {

CCtrlResInfo Describe(std::wstring keyword, std::wstring_view attributes, std::vector<CCtrlResInfo> children,
                      std::wstring text)
{
    CCtrlResInfo description(std::move(keyword), {{L"visible", L"true"}}, std::move(children), std::move(text));
    for (const std::wstring_view attribute : SplitNonEmpty(attributes, L" "))
    {
        // Only the first '=' splits the pair, so a value may contain more of them. An attribute
        // without one makes the next substr start past the end and throw std::out_of_range.
        const std::wstring name(attribute.substr(0, attribute.find(L'=')));
        const std::wstring value(attribute.substr(name.size() + 1));
        const bool is_edge = name == L"left" || name == L"right" || name == L"top" || name == L"bottom";
        // "left=10" becomes left = "relative:10"; an edge that already has a colon, and names such
        // as width, keep their value.
        description.SetAttribute(name, is_edge && value.find(L':') == value.npos ? L"relative:" + value : value);
    }
    return description;
}

void RecordingPane::OnEvent(ControlEvent event, CControl& sender, uint32_t parameter)
{
    // Noted before the base class and on_click run, so events raised by either come later in the
    // list.
    events_.push_back({event, sender.Name(), parameter});
    CPane::OnEvent(event, sender, parameter);
    if (event == ControlEvent::Click && on_click)
        on_click(sender);
}

void UiTest::SetUp()
{
    ASSERT_TRUE(CopyFileW(BuildFile(L"sandbox\\gallery\\QELResource.dll").c_str(), L"C:\\QEL\\QELResource.dll", FALSE));
    ASSERT_TRUE(StartToolkit());

    // The real pointer stays out of the way, or the system would send mouse messages of its own.
    SetCursorPos(0, 0);
    ASSERT_TRUE(window_.Open());

    const CCtrlResInfo layout = Describe(L"pane", L"name=test resizable=true min_width=250",
                                         {Describe(L"region", L"bg_color=ff101010 no_hit_test=true")});
    CRSCManager::GetInstance().AddArchive({.root = CCtrlResInfo(L"", {}, {layout})});
    pane_ = &Engine().Add<RecordingPane>();
    ASSERT_TRUE(pane_->LoadWithSize(L"test", kPaneSize));
    PumpMessages();
    pane_->Invalidate();
}

Rect UiTest::Ink(const std::function<bool(Argb)>& wanted)
{
    const int width = Engine().BackBuffer()->Area().width;
    Rect box;
    // Pixels come row by row: in a buffer 300 wide, index 605 is x 5, y 2. If none is wanted, the
    // default Rect comes back.
    for (int index = 0; const Argb pixel : Engine().BackBuffer()->Pixels())
    {
        if (wanted(pixel))
            box = box.Union({index % width, index / width, 1, 1});
        ++index;
    }
    return box;
}

void UiTest::Mouse(UINT message, Point at)
{
    SendMessageW(View(), message, 0, MAKELPARAM(at.x, at.y));
}

void UiTest::Click(Point at)
{
    for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
        Mouse(message, at);
}

void UiTest::Wheel(Point at, int delta)
{
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages that Mouse
    // sends.
    const Point on_screen = ToScreen(View(), at);
    SendMessageW(View(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(on_screen.x, on_screen.y));
}

bool UiTest::Tick()
{
    // Ids only grow, so a new one tells which there can be.
    TimerId newest = pane_->SetTimer(0, kPatience);
    const TimerId limit = newest;
    pane_->KillTimer(newest);

    bool any = false;
    // A timer set by a handler during the sweep gets an id beyond the limit and waits for the next
    // Tick. The |= doesn't short-circuit, so the sweep goes on after the first hit.
    for (TimerId timer = 1; timer < limit; ++timer)
        any |= Engine().DispatchTimer(timer);
    return any;
}

} // namespace qel::test
