#pragma once

#include "foundation/base/com.h"
#include "gallery/gallery_window.h"
#include "support/wait.h"
#include "ui/core/canvas.h"
#include "ui/core/description.h"

#include <gmock/gmock.h>

namespace qel {

void PrintTo(const Rect& rect, std::ostream* out);

} // namespace qel

namespace qel::test {

// The colours of the gallery's flat pictures, and of the test's pane.
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kYellow = 0xFFFFFF00;
constexpr Argb kAccent = 0xFF3D8BFD;
constexpr Argb kBackground = 0xFF101010;

/// A visible control, with attributes such as L"name=a left=10 width=20". A number as an edge counts from the parent's.
CCtrlResInfo Describe(std::wstring keyword, std::wstring_view attributes, std::vector<CCtrlResInfo> children = {},
                      std::wstring text = {});

struct RaisedEvent
{
    ControlEvent event;
    std::wstring sender;
    uint32_t parameter = 0;

    bool operator==(const RaisedEvent&) const = default;
};

class RecordingPane : public CPane
{
public:
    void OnEvent(ControlEvent event, CControl& sender, uint32_t parameter) override;
    std::vector<RaisedEvent> TakeEvents() { return std::exchange(events_, {}); }

    std::function<void(CControl& sender)> on_click;

private:
    std::vector<RaisedEvent> events_;
};

/// The toolkit on the gallery's skin, and a window with an empty, resizable pane.
class UiTest : public testing::Test
{
protected:
    static constexpr Size kPaneSize{300, 200};

    void SetUp() override;

    CControlEngine& Engine() { return window_.View().Engine(); }
    HWND View() { return window_.View().Handle(); }

    /// Builds a control in the pane and paints it. Throws when it doesn't load as that class.
    template <typename Control = CControl>
    Control& Build(const CCtrlResInfo& description)
    {
        auto* control = dynamic_cast<Control*>(CControl::CreateFromDescription(description, *pane_));
        if (!control)
            throw std::runtime_error("the control didn't load");
        pane_->Invalidate();
        return *control;
    }

    /// A control of the test's own class.
    template <typename Control>
    Control& Place(const Rect& rect, std::initializer_list<ControlFlag> flags = {})
    {
        auto& control = pane_->Add<Control>();
        for (const ControlFlag flag : flags)
            control.SetFlag(flag);
        control.Show(true, Redraw::No);
        control.MoveTo(rect);
        return control;
    }

    /// Of the back buffer, as it was last painted.
    Argb Pixel(Point at) { return Engine().BackBuffer()->Pixel(at).value(); }
    /// The box around what differs from the pane's background, or around the pixels that `wanted` picks.
    Rect Ink(const std::function<bool(Argb)>& wanted = [](Argb pixel) { return pixel != kBackground; });

    void Mouse(UINT message, Point at);
    void Click(Point at);
    void Wheel(Point at, int delta);
    /// Lets the engine's timers expire once, without waiting. False when none was running.
    bool Tick();

    const ComApartment ole_{ComApartment::WithOle()}; ///< The windows' thread holds OLE, as the launcher's does.
    GalleryWindow window_;
    RecordingPane* pane_ = nullptr;
};

} // namespace qel::test
