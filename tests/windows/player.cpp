#include "windows/player.h"

#include "foundation/base/thread.h"
#include "ui/controls/button_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"
#include "ui/controls/text_ctrl.h"
#include "ui/core/view.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

/// Runs the player's errands on the thread of the windows.
class Errands : public Window
{
public:
    static constexpr UINT kRun = WM_APP;
    static inline HWND window = nullptr;

private:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        if (message.id != kRun)
            return kNotHandled;

        (*reinterpret_cast<const std::function<void()>*>(message.lparam))();
        return 0;
    }
};

std::atomic<bool> showing = false;

/// A `Window` keeps its address in the first of its window's extra bytes.
CView* ViewOf(HWND view)
{
    return dynamic_cast<CView*>(reinterpret_cast<Window*>(GetWindowLongPtrW(view, 0)));
}

HWND FindView(HWND frame, std::wstring_view layout)
{
    return FindWindowExW(frame, nullptr, L"QelView", std::wstring(layout).c_str());
}

} // namespace

void PlayBeside(const std::function<void()>& show, const std::function<void()>& player)
{
    Errands errands;
    ASSERT_TRUE(errands.Create({.name = L"QelTestErrands"}, {.parent = HWND_MESSAGE}));
    Errands::window = errands.Handle();

    showing = true;
    Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        player();
        if (testing::Test::HasFailure())
            OnWindowThread([] { PostQuitMessage(0); });
    }));
    show();
    showing = false;
    EXPECT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }, 2 * kPatience));
}

bool Await(const std::function<bool()>& condition)
{
    return WaitUntil([&] { return !showing || testing::Test::HasFailure() || condition(); }) && condition();
}

void OnWindowThread(const std::function<void()>& action)
{
    SendMessageW(Errands::window, Errands::kRun, 0, reinterpret_cast<LPARAM>(&action));
}

HWND FindFrame(std::wstring_view layout)
{
    HWND frame = nullptr;
    while ((frame = FindWindowExW(nullptr, frame, L"QelFrame", nullptr)))
    {
        if (IsWindowVisible(frame) && FindView(frame, layout))
            break;
    }
    return frame;
}

std::wstring TextOf(const CControl* control)
{
    if (const auto* plain = dynamic_cast<const CTextCtrl*>(control))
        return plain->GetText();
    const auto* rich = dynamic_cast<const CRichTextCtrl*>(control);
    return rich ? rich->GetText() : std::wstring();
}

Screen::Screen(std::wstring_view layout)
{
    EXPECT_TRUE(Await([&] { return frame_ || (frame_ = FindFrame(layout)); })) << std::wstring(layout);
    view_ = frame_ ? FindView(frame_, layout) : nullptr;
    Settle();
}

void Screen::Inspect(const std::function<void(CPane&)>& look) const
{
    OnWindowThread([&] {
        if (auto* view = ViewOf(view_))
            look(*view->Engine().RootPane());
    });
}

void Screen::Click(std::wstring_view control) const
{
    Settle();
    // As a player does: wait until the control shows, is what the mouse would hit, and takes the click.
    Point middle;
    const auto clickable = [&] {
        bool can = false;
        Inspect([&](CPane& pane) {
            const CControl* target = pane.FindChild(control);
            for (const auto& child : pane.GetChildren())
                target = target ? target : child->FindChild(control);

            const Rect rect = target ? target->GetRect() : Rect();
            middle = {rect.x + rect.width / 2, rect.y + rect.height / 2};
            const auto* button = dynamic_cast<const CButtonCtrl*>(target);
            can = target && pane.HitTest(middle) == target && !(button && button->GetState() == ButtonState::Disabled);
        });
        return can;
    };
    const bool clicked = Await(clickable);
    if (clicked)
    {
        for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
            PostMessageW(view_, message, 0, MAKELPARAM(middle.x, middle.y));
    }
    EXPECT_TRUE(clicked) << std::wstring(control) << " can't be clicked";
}

bool Screen::IsEnabled(std::wstring_view button) const
{
    bool enabled = false;
    Inspect([&](CPane& pane) {
        const auto* target = pane.FindChild<CButtonCtrl>(button);
        enabled = target && target->GetState() != ButtonState::Disabled;
    });
    return enabled;
}

void Screen::Press(UINT key, bool held) const
{
    if (view_)
        PostMessageW(view_, WM_KEYDOWN, key, MAKELPARAM(1, held ? KF_REPEAT : 0));
}

void Screen::CloseBySystem() const
{
    if (frame_)
        PostMessageW(frame_, WM_CLOSE, 0, 0);
}

void Screen::Settle() const
{
    // Twice, since a pane answers a click by posting to its frame.
    for (int round = 0; round < 2; ++round)
    {
        const Event reached;
        const std::function<void()> mark = [&] { reached.Set(); };
        PostMessageW(Errands::window, Errands::kRun, 0, reinterpret_cast<LPARAM>(&mark));
        reached.Wait();
    }
}

void Screen::AwaitClosed() const
{
    EXPECT_TRUE(Await([&] { return !IsWindow(frame_); }));
}

bool Screen::Shows(std::wstring_view control) const
{
    bool shows = false;
    Inspect([&](CPane& pane) { shows = pane.FindChild(control) && pane.FindChild(control)->IsVisible(); });
    return shows;
}

std::wstring Screen::TextOf(std::wstring_view control) const
{
    std::wstring text;
    Inspect([&](CPane& pane) { text = test::TextOf(pane.FindChild(control)); });
    return text;
}

void Screen::AwaitText(std::wstring_view control, const std::wstring& text) const
{
    std::wstring seen;
    EXPECT_TRUE(Await([&] { return seen == text || (seen = TextOf(control)) == text; })) << seen << " is not " << text;
}

} // namespace qel::test
