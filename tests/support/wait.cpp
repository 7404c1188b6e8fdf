#include "support/wait.h"

#include "support/environment.h"

#include <cwchar>

namespace qel::test {
namespace {

/// How many times slower than a real PC the rig says that this one is.
double Slowdown()
{
    const std::wstring value = RigVariable(L"QEL_SLOWDOWN");
    wchar_t* end = nullptr;
    const double factor = std::wcstod(value.c_str(), &end);
    return end != value.c_str() && factor > 1 ? factor : 1;
}

} // namespace

const Milliseconds kPatience = std::chrono::duration_cast<Milliseconds>(60s * Slowdown());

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
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpMessages();
        Sleep(ToWaitTime(5ms));
    }
    return true;
}

} // namespace qel::test
