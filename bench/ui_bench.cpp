// Animates the main window's progress line, and prints the share of a core that the window's thread takes.

#include "gallery/gallery_window.h"

#include "foundation/window/message_loop.h"
#include "ui/controls/qel_main_progress_ctrl.h"

#include <cstdio>

namespace qel {
namespace {

constexpr Milliseconds kDuration = 5s;
/// As often as a job's progress is read.
constexpr Milliseconds kUpdateInterval = 100ms;

std::chrono::duration<double> ThreadTime()
{
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto ticks = [](FILETIME time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; };
    return std::chrono::duration<uint64_t, std::ratio<1, 10'000'000>>(ticks(kernel) + ticks(user));
}

CView* bare_view = nullptr;

/// The floor: a timer as fast as the line's, which copies a strip of the back buffer to the window.
void CALLBACK CopyStrip(HWND, UINT, UINT_PTR, DWORD)
{
    constexpr Rect kStrip{0, 0, 85, 3};
    const HDC dc = GetDC(bare_view->Handle());
    bare_view->Engine().BackBuffer()->CopyTo(dc, kStrip);
    ReleaseDC(bare_view->Handle(), dc);
}

bool Animate(std::wstring_view mode)
{
    GalleryWindow window;
    if (!StartToolkit() || !window.Open())
        return false;

    auto& pane = window.View().Engine().Add<CPane>();
    auto* line = pane.Load(L"progress_window") ? pane.FindChild<CQelMainProgressCtrl>(L"main_progress") : nullptr;
    if (!line)
        return false;
    pane.Invalidate();
    bare_view = &window.View();
    if (mode == L"marquee")
        line->StartMarquee();
    else if (mode == L"floor")
        SetTimer(nullptr, 0, ToWaitTime(16ms), CopyStrip);

    const auto start = ThreadTime();
    for (Milliseconds elapsed{}; elapsed < kDuration; elapsed += kUpdateInterval)
    {
        if (mode == L"rising")
            line->SetPos(static_cast<uint32_t>(CQelMainProgressCtrl::kFull * (elapsed + kUpdateInterval) / kDuration));
        RunMessageLoop([] { return false; }, {.timeout = kUpdateInterval});
    }
    std::printf("{\"percent\": %.2f}\n", 100 * (ThreadTime() - start) / kDuration);
    return true;
}

} // namespace
} // namespace qel

int wmain(int argc, wchar_t** argv)
{
    return argc == 2 && qel::Animate(argv[1]) ? EXIT_SUCCESS : EXIT_FAILURE;
}
