/*
 * Sends real window messages to the view and checks where the engine takes them: to the control
 * under the pointer, the one that captured the mouse, the focused one or the pane. A probe control
 * logs the calls it gets as text, so one comparison covers their number and their order. Further
 * tests cover fades, moving and sizing the window, drag and drop, and controls destroyed while the
 * engine still refers to them. The last one opens windows in bulk and compares handle counts.
 */
#include "support/screenshot.h"
#include "ui/core/data_object.h"
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Notes what the engine tells it.
struct Probe : CControl
{
    void OnMouseEnter() override { calls += "enter "; }
    void OnMouseLeave() override { calls += "leave "; }
    // Moves and presses leave only a position, in the control's own coordinates, and stay out of
    // the log.
    void OnMouseMove(const MouseInput& mouse) override { at = mouse.at; }
    void OnLButtonDown(const MouseInput& mouse) override { at = mouse.at; }
    void OnCopy() override { calls += "copy "; }

    bool CanAcceptDrop(const FORMATETC&) override { return true; }
    bool OnDragEnter(const FORMATETC&, const STGMEDIUM&, DWORD&) override { return true; }
    void OnDragLeave() override { calls += "left "; }
    void OnDrop(const FORMATETC&, const STGMEDIUM&, DWORD& effect) override
    {
        // The effect becomes part of the entry, so a copy, DROPEFFECT_COPY being 1, reads "drop1".
        calls += "drop" + std::to_string(effect);
    }

    std::optional<DragData> GetDragData() override
    {
        calls += "drag ";
        // One byte more than the limit, so that the engine has to refuse it.
        return DragData{CF_TEXT, Bytes(DragData::kMaxSize + 1)};
    }

    std::string calls;
    Point at;
};

using ControlEngine = UiTest;

TEST_F(ControlEngine, RoutesTheMouseByPositionUnlessItIsCaptured)
{
    Probe& first = Place<Probe>({10, 10, 20, 20}, {ControlFlag::Focusable, ControlFlag::Selectable});
    Probe& second = Place<Probe>({50, 10, 20, 20});

    Click({15, 17});
    // The control starts at {10, 10}, so {15, 17} reaches it as {5, 7}.
    EXPECT_EQ(first.at, (Point{5, 7}));
    EXPECT_TRUE(first.IsFocused());

    first.CaptureMouse();
    Mouse(WM_MOUSEMOVE, {55, 5});
    // A captured mouse still reports relative to its control, so positions outside it can be
    // negative: 5 - 10 = -5.
    EXPECT_EQ(first.at, (Point{45, -5}));
    first.ReleaseMouse();

    // The second probe is neither focusable nor selectable. Clicking it takes the focus away but
    // leaves the selection.
    Click({55, 15});
    EXPECT_FALSE(first.IsFocused());
    EXPECT_TRUE(first.IsSelected());
    Mouse(WM_MOUSELEAVE, {});
    EXPECT_EQ(first.calls, "enter leave ");
    EXPECT_EQ(second.calls, "enter leave ");
}

TEST_F(ControlEngine, GivesKeysToTheFocusOrElseThePane)
{
    // Windows puts the scan code in bits 16 to 23 of lParam and the repeat count in the low word.
    // The event keeps the former and puts the key in place of the latter.
    constexpr LPARAM kScanCode = 0x1C0000;
    SendMessageW(View(), WM_KEYDOWN, VK_RETURN, kScanCode | 1);
    SendMessageW(View(), WM_CHAR, L'a', 0);
    EXPECT_THAT(pane_->TakeEvents(), ElementsAre(RaisedEvent{ControlEvent::KeyDown, L"test", kScanCode | VK_RETURN}));

    Probe& probe = Place<Probe>({});
    Engine().SetFocus(&probe);
    SendMessageW(View(), WM_IME_CHAR, L'가', 0);
    EXPECT_THAT(pane_->TakeEvents(), ElementsAre(RaisedEvent{ControlEvent::Character, L"", L'가'}));

    // The messages are sent, not typed, so the control key has to be set in this thread's key
    // state.
    BYTE keys[256] = {};
    keys[VK_LCONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(View(), WM_KEYDOWN, 'A', 0);
    SendMessageW(View(), WM_KEYDOWN, 'C', 0);
    EXPECT_THAT(pane_->TakeEvents(), IsEmpty());
    EXPECT_EQ(probe.calls, "copy ");
}

TEST_F(ControlEngine, ForgetsADestroyedControl)
{
    Probe& probe = Place<Probe>({0, 0, 20, 20}, {ControlFlag::Focusable, ControlFlag::Selectable});
    Click({5, 5});
    const TimerId timer = probe.SetTimer(0, 1ms);
    probe.CaptureMouse();
    ASSERT_EQ(GetCapture(), View());

    // Kept alive, it would show any call that still reached it.
    const auto alive = Engine().KeepControlsAlive();
    probe.Destroy();
    Click({5, 5});

    // The second click lands where the probe was and adds nothing, not even a leave.
    EXPECT_EQ(probe.calls, "enter ");
    EXPECT_FALSE(Engine().Focused() || Engine().Selected() || Engine().Capturing() || GetCapture());
    EXPECT_FALSE(Engine().DispatchTimer(timer));
    // Failing to kill it means that the system's timer went with the control, not just the
    // engine's record of it.
    EXPECT_FALSE(KillTimer(View(), timer));
}

TEST_F(ControlEngine, ReportsTheEndOfAFadeOnlyToALivingTarget)
{
    struct Target : CControl
    {
        void OnEvent(ControlEvent, CControl&, uint32_t parameter) override { ends.push_back(parameter); }
        std::vector<uint32_t> ends;
    };
    Target& target = Place<Target>({});
    Engine().SetDrawMode(DrawMode::Layered);

    Engine().StartFade({.mode = FadeMode::FadeIn, .step = 40, .target = &target, .parameter = 7}, 1ms);
    ASSERT_TRUE(WaitUntil([&] { return !target.ends.empty(); }));

    Engine().StartFade({.mode = FadeMode::ZoomOut, .progress = 100, .step = 50, .target = &target}, 1ms);
    const auto alive = Engine().KeepControlsAlive();
    target.Destroy();
    // From 100 in steps of 50 the fade lasts two ticks, and the third finds nothing left to do.
    // The list still holds only the 7 of the first fade.
    EXPECT_TRUE(Tick() && Tick() && !Tick());
    EXPECT_THAT(target.ends, ElementsAre(7));
}

TEST_F(ControlEngine, LetsAClickDestroyItsButtonAndItsWindow)
{
    // Counted before the button exists, so an equal count afterwards means that it is gone.
    const size_t count = pane_->GetChildren().size();
    Build(Describe(L"textbutton", L""));
    // Both are destroyed while the click is still being handled, so the engine mustn't touch
    // either once the handler returns.
    pane_->on_click = [&](CControl& button) {
        button.Destroy();
        window_.Destroy();
    };
    Click({5, 5});
    EXPECT_EQ(pane_->GetChildren().size(), count);
    EXPECT_EQ(View(), nullptr);
}

TEST_F(ControlEngine, MovesAndResizesTheWindow)
{
    const auto drag = [&](Point from, Point by) {
        // Worked out anew for each drag, because the one before may have moved the window.
        const Point start = ToScreen(View(), from);
        SetCursorPos(start.x, start.y);
        Mouse(WM_LBUTTONDOWN, from);
        SetCursorPos(start.x + by.x, start.y + by.y);
        Mouse(WM_MOUSEMOVE, from + by);
        // A moved window has followed the cursor, which is then back at the same place inside it.
        Mouse(WM_LBUTTONUP, from);
        EXPECT_EQ(GetCapture(), nullptr);
        return WindowRect(window_.Handle());
    };
    pane_->SetFlag(ControlFlag::AllowFrameMove);
    Build(Describe(L"grip", L"name=grip_nwse type=NWSE left=200 top=150"));

    EXPECT_EQ(drag({10, 10}, {30, -20}), (Rect{130, 80, 300, 200}));
    // The press lands on the grip, which covers the corner. 300 - 80 would be 220, but the width
    // stops at 250; the height grows to 225.
    EXPECT_EQ(drag({290, 190}, {-80, 25}), (Rect{130, 80, 250, 225}));
    // 130 - 500 would be -370, but the window stops at -10.
    EXPECT_EQ(drag({10, 10}, {-500, 0}), (Rect{-10, 80, 250, 225}));
}

TEST_F(ControlEngine, AsksForDragDataOnceAndRefusesTooMuch)
{
    Probe& source = Place<Probe>({0, 0, 50, 50}, {ControlFlag::DragSource});
    Mouse(WM_LBUTTONDOWN, {10, 10});
    // Three pixels each way don't make a drag yet; the four of the next move do. Only then is the
    // control asked, and after the refusal the same press doesn't ask again.
    Mouse(WM_MOUSEMOVE, {13, 7});
    EXPECT_EQ(source.calls, "enter ");

    // A drag that did begin would end with a drop on the control itself.
    ASSERT_TRUE(Engine().Register(View(), {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}}));
    SetCursorPos(114, 110);
    Mouse(WM_MOUSEMOVE, {14, 10});
    Mouse(WM_MOUSEMOVE, {20, 10});
    EXPECT_EQ(source.calls, "enter drag ");
}

TEST_F(ControlEngine, DeliversADropAndReleasesEveryMedium)
{
    const Probe& passed = Place<Probe>({0, 0, 50, 50});
    const Probe& target = Place<Probe>({100, 0, 50, 50});
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    ASSERT_TRUE(Engine().Register(View(), {format}));

    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    {
        const auto data = MakeComObject<CIDataObject>();
        STGMEDIUM medium{TYMED_ISTREAM};
        // With FALSE as the last argument of SetData the medium stays the caller's, so the
        // stream's own pointer must outlive the block.
        medium.pstm = stream.Get();
        data->SetData(&format, &medium, FALSE);

        IDropTarget& ole = *Engine().DropTarget();
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // Drop points are in screen coordinates and the window is at {100, 100}, so this is {10,
        // 10} in the view.
        ole.DragEnter(data.Get(), 0, {110, 110}, &effect);
        EXPECT_EQ(effect, DROPEFFECT_MOVE);
        // Lands at {70, 10}, between the two probes, where nothing accepts the data.
        ole.DragOver(0, {170, 110}, &effect);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        // The effect is read and overwritten by each call, so the allowed ones are set again. The
        // control key turns the move into a copy.
        ole.DragOver(MK_CONTROL, {210, 110}, &(effect = DROPEFFECT_COPY | DROPEFFECT_MOVE));
        ole.Drop(data.Get(), MK_CONTROL, {210, 110}, &effect);
    }

    EXPECT_EQ(passed.calls, "left ");
    EXPECT_EQ(target.calls, "drop1left ");
    // The data object is gone with its block. Release returns the references left, so 0 means that
    // this was the last; Detach keeps the ComPtr from releasing again.
    EXPECT_EQ(stream.Detach()->Release(), 0u);
}

/// Wine's `GetGuiResources` counts nothing, so every possible handle is asked whether it lives.
std::pair<int, int> CountGdiObjectsAndWindows()
{
    std::pair<int, int> counts;
    for (uintptr_t index = 1; index <= UINT16_MAX; ++index)
    {
        counts.first += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
        DWORD process = 0;
        // Only windows of this process count, as others come and go during the run.
        if (index % 2 == 0 && index < 4096 && GetWindowThreadProcessId(reinterpret_cast<HWND>(index), &process))
            counts.second += process == GetCurrentProcessId();
    }
    return counts;
}

TEST_F(ControlEngine, TwoHundredWindowsLeakNothing)
{
    const auto open = [](GalleryWindow& window, DWORD style) {
        ASSERT_TRUE(window.Open(style));
        ASSERT_TRUE(window.View().Engine().Add<CPane>().Load(L"gallery"));
        RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    const auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            GalleryWindow window;
            // Painting takes most of the time, and would show its leaks in any window.
            open(window, i % 25 == 0 ? WS_VISIBLE : 0);
            // Half are destroyed by call and half by their destructor, so both ways are measured.
            if (i % 2 == 0)
                window.Destroy();
        }
        return CountGdiObjectsAndWindows();
    };

    // The system's caches fill first.
    const auto before = cycle(2);
    {
        GalleryWindow window;
        open(window, WS_VISIBLE);
        SaveScreenshot(window.Handle(), L"gallery");
        const auto during = CountGdiObjectsAndWindows();
        // Shows that an open window raises both counts. Without that, equal counts at the end
        // would prove nothing.
        ASSERT_GT(during.first, before.first);
        ASSERT_GT(during.second, before.second);
    }
    EXPECT_EQ(cycle(200), before);
}

} // namespace
} // namespace qel::test
