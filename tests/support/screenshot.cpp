/*
 * Copies a window's pixels into a GDI bitmap and has GDI+ write that as a PNG. `SaveScreenshot`
 * first forces pending painting, then calls `Capture`, and starts GDI+ only for the time of the
 * save.
 */
#include "support/screenshot.h"

#include "foundation/base/scope_exit.h"
#include "foundation/base/unique.h"
#include "support/environment.h"

#include <gdiplus.h>
#include <gtest/gtest.h>

namespace qel::test {
namespace {

constexpr CLSID kPngEncoder{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

UniqueGdi<HBITMAP> Capture(HWND window, Pixels from)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    // Through the top-level window, whose pixels include those of its children.
    const HWND frame = from == Pixels::OfScreen ? GetDesktopWindow() : GetAncestor(window, GA_ROOT);
    // With DCX_WINDOW the DC's origin is the frame's outer corner, so screen coordinates are made
    // relative to it: a window at x 130 in a frame at x 100 is copied from x 30.
    RECT frame_rect{};
    GetWindowRect(frame, &frame_rect);
    const HDC source = GetDCEx(frame, nullptr, DCX_WINDOW | DCX_CACHE);

    UniqueGdi<HBITMAP> bitmap(CreateCompatibleBitmap(source, width, height));
    // The bitmap stays selected until this DC goes at the end of the function; GDI+ can't work
    // with a bitmap that is still selected into one.
    const UniqueDc target(CreateCompatibleDC(source));
    SelectObject(target.Get(), bitmap.Get());
    BitBlt(target.Get(), 0, 0, width, height, source, rect.left - frame_rect.left, rect.top - frame_rect.top, SRCCOPY);
    ReleaseDC(frame, source);
    return bitmap;
}

} // namespace

void SaveScreenshot(HWND window, std::wstring_view name, Pixels from)
{
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const UniqueGdi<HBITMAP> pixels = Capture(window, from);

    ULONG_PTR token = 0;
    const Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    const ScopeExit shut_down([token] { Gdiplus::GdiplusShutdown(token); });

    const std::wstring folder = BuildFile(L"screenshots");
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = (folder + L'\\').append(name).append(L".png");
    // The temporary GDI+ bitmap is gone at the end of this statement, as it must be before
    // `shut_down` runs.
    EXPECT_EQ(Gdiplus::Bitmap(pixels.Get(), nullptr).Save(path.c_str(), &kPngEncoder, nullptr), Gdiplus::Ok);
}

} // namespace qel::test
