#pragma once

#include "support/wait.h"
#include "ui/core/pane.h"

#include <functional>
#include <optional>

// A player at the launcher's windows. These are modal, so the player has a thread of its own.
namespace qel::test {

/// Runs `show` here and `player` beside it, until both have ended. A player who has failed ends every message loop.
void PlayBeside(const std::function<void()>& show, const std::function<void()>& player);

/// The same, giving what `show` returns.
template <typename Show>
auto Play(Show show, const std::function<void()>& player)
{
    std::optional<std::invoke_result_t<Show>> result;
    PlayBeside([&] { result.emplace(show()); }, player);
    return std::move(result).value(); // throws, and so fails the test, when `show` never returned
}

/// For the player: `WaitUntil`, but it gives up as soon as `show` has returned or the test has failed.
[[nodiscard]] bool Await(const std::function<bool()>& condition);

/// For the player: runs `action` on the thread of the windows, and waits for it.
void OnWindowThread(const std::function<void()>& action);

/// The top-level window of this process that shows `layout`; null while there is none.
HWND FindFrame(std::wstring_view layout);

/// One skinned window, as the player sees it. Input is posted to it, so it takes effect in order but not at once.
class Screen
{
public:
    /// Waits for the window to show.
    explicit Screen(std::wstring_view layout);

    HWND Frame() const { return frame_; }

    /// Waits until the control shows, is what the mouse would hit and, as a button, is enabled; fails the test if it
    /// never is.
    void Click(std::wstring_view control) const;
    void Press(UINT key, bool held = false) const;

    /// As the taskbar does it.
    void CloseBySystem() const;

    /// Waits for the input so far to have been taken from the queue.
    void Settle() const;
    void AwaitClosed() const;

    bool Shows(std::wstring_view control) const;
    bool IsEnabled(std::wstring_view button) const;
    std::wstring TextOf(std::wstring_view control) const;
    void AwaitText(std::wstring_view control, const std::wstring& text) const;

    /// Does nothing once the window has gone.
    void Inspect(const std::function<void(CPane&)>& look) const;

private:
    HWND frame_ = nullptr;
    HWND view_ = nullptr;
};

/// What a text or rich-text control says; empty for any other.
std::wstring TextOf(const CControl* control);

} // namespace qel::test
