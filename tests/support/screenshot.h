#pragma once

#include "foundation/base/win32.h"

#include <string_view>

namespace qel::test {

enum class Pixels
{
    OfWindow,
    /// For a window that Direct2D draws, once that has reached the screen.
    OfScreen,
};

/// Saves what the screen shows of `window`, for a person to look at, as screenshots/`name`.png in the build's folder.
/// The window is painted first. Fails the test when the picture can't be saved.
void SaveScreenshot(HWND window, std::wstring_view name, Pixels from = Pixels::OfWindow);

} // namespace qel::test
