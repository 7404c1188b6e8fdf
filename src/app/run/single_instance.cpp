#include "app/run/single_instance.h"

#include "foundation/process/inter_proc_lock.h"
#include "services/companion/companion.h"

namespace qel {
namespace {

// A launcher that has just started us again is still on its way out.
constexpr int kAttempts = 3;
constexpr Milliseconds kPause = 1s;

// The watcher may be in a call to a companion app that takes its time; the run doesn't wait for that.
constexpr Milliseconds kLongestStop = 1s;

// The command that tells a launcher's window that another launcher called it forward.
constexpr WORD kComeForwardCommand = 40007;

BOOL CALLBACK RaiseWindow(HWND window, LPARAM)
{
    if (!IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;

    // Nothing here waits for the window's thread, which may be waiting for ours: the command is posted, not sent.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(kComeForwardCommand, 0), 0);
    if (IsIconic(window))
        ShowWindowAsync(window, SW_RESTORE);
    for (const HWND place : {HWND_TOPMOST, HWND_NOTOPMOST})
        SetWindowPos(window, place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
    return FALSE;
}

/// Answers each signal of `event` until `stop` is set. `stop` is looked at first, so that a watcher that was left to
/// finish a call never waits on the event that its launcher has let go of by then.
void Watch(const std::shared_ptr<const Event>& stop, HANDLE event, DWORD window_thread)
{
    while (WaitForAny({stop->Handle(), event}).value_or(0) != 0)
    {
        if (!Companion().ComeForward())
            EnumThreadWindows(window_thread, RaiseWindow, 0);
    }
}

} // namespace

bool SingleInstance::Acquire(uint32_t game_code)
{
    const std::wstring name = MakeSingleInstanceEventName(game_code);
    for (int attempt = 1; !event_; ++attempt)
    {
        UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
        if (!event)
            return false;

        if (GetLastError() != ERROR_ALREADY_EXISTS)
        {
            event_ = std::move(event);
        }
        else if (attempt == kAttempts)
        {
            SetEvent(event.Get());
            return false;
        }
        else
        {
            event.Reset();
            Sleep(ToWaitTime(kPause));
        }
    }

    // Without a watcher the run is still ours; it only won't come forward.
    stop_ = std::make_shared<const Event>();
    static_cast<void>(watcher_.Start([stop = stop_, event = event_.Get(), window_thread = GetCurrentThreadId()] {
        Watch(stop, event, window_thread);
    }));
    return true;
}

void SingleInstance::Release()
{
    if (stop_)
        stop_->Set();
    watcher_.JoinOrLeave(kLongestStop);
    event_.Reset();
}

} // namespace qel
