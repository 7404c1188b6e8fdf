#include "support/wait.h"

#include "support/environment.h"

#include <atomic>
#include <cwchar>

namespace qel::test {
namespace {

using Clock = std::chrono::steady_clock;

/// How many times slower than a real PC the rig says that this one is.
double Slowdown()
{
    const std::wstring value = RigVariable(L"QEL_SLOWDOWN");
    wchar_t* end = nullptr;
    const double factor = std::wcstod(value.c_str(), &end);
    return end != value.c_str() && factor > 1 ? factor : 1;
}

Milliseconds Scaled(Milliseconds time)
{
    return std::chrono::duration_cast<Milliseconds>(time * Slowdown());
}

/// What the waits of a case that has failed still share, for the report to say what else went wrong.
const Milliseconds kAfterGivingUp = Scaled(5s);

/// When the waits of this case stop waiting at all; the epoch while none has given up.
std::atomic<Clock::time_point> end_of_patience{};

} // namespace

const Milliseconds kPatience = Scaled(60s);

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
            return PostQuitMessage(static_cast<int>(message.wParam));
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool WaitUntil(const std::function<bool()>& condition, Milliseconds patience)
{
    const Clock::time_point ends = end_of_patience;
    const Clock::time_point deadline =
        ends == Clock::time_point{} ? Clock::now() + patience : std::min(Clock::now() + patience, ends);
    while (!condition())
    {
        if (Clock::now() > deadline)
        {
            Clock::time_point none{};
            end_of_patience.compare_exchange_strong(none, Clock::now() + kAfterGivingUp);
            return false;
        }
        PumpMessages();
        Sleep(ToWaitTime(5ms));
    }
    return true;
}

void RenewPatience::OnTestStart(const testing::TestInfo&)
{
    end_of_patience = Clock::time_point{};
}

} // namespace qel::test
