#include "foundation/window/message_loop.h"

namespace qel {

LoopEnd RunMessageLoop(const std::function<bool()>& done, const LoopOptions& options)
{
    const ULONGLONG start = GetTickCount64();
    while (!done())
    {
        const Milliseconds elapsed(GetTickCount64() - start);
        const Milliseconds remaining = options.timeout == kForever ? kForever : options.timeout - elapsed;
        if (remaining <= 0ms)
            return LoopEnd::TimedOut;

        // Not GetMessageW: it serves sent messages without returning, and one of them may be what ends the loop.
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (!done())
                MsgWaitForMultipleObjectsEx(0, nullptr, ToWaitTime(remaining), QS_ALLINPUT, 0);
        }
        else if (message.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(message.wParam));
            return LoopEnd::Quit;
        }
        else if (!options.filter || !options.filter(message))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return LoopEnd::Done;
}

} // namespace qel
