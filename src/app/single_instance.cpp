#include "app/single_instance.h"

#include "foundation/process/companion.h"
#include "foundation/process/inter_proc_lock.h"

namespace qel {
namespace {

// A launcher that has just started us again is still on its way out.
constexpr int kAttempts = 3;
constexpr Milliseconds kPause = 1s;

BOOL CALLBACK RaiseWindow(HWND window, LPARAM)
{
    if (!IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;

    // Nothing here waits for the window's thread, which may be waiting for ours.
    if (IsIconic(window))
        ShowWindowAsync(window, SW_RESTORE);
    for (const HWND place : {HWND_TOPMOST, HWND_NOTOPMOST})
        SetWindowPos(window, place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
    return FALSE;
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
    stop_.Reset();
    static_cast<void>(watcher_.Start([this, window_thread = GetCurrentThreadId()] { Watch(window_thread); }));
    return true;
}

void SingleInstance::Watch(DWORD window_thread) const
{
    while (WaitForAny({stop_.Handle(), event_.Get()}).value_or(0) != 0)
    {
        if (!SendCompanionCommand(VintCommand::ComeForward))
            EnumThreadWindows(window_thread, RaiseWindow, 0);
    }
}

void SingleInstance::Release()
{
    stop_.Set();
    watcher_.Join();
    event_.Reset();
}

} // namespace qel
