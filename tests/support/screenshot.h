#pragma once

#include "foundation/base/win32.h"

#include <string_view>

namespace qel::test {

/// Saves what the screen shows of `window`, for a person to look at, as screenshots/`name`.png in the build's folder.
/// The window is painted first. Fails the test when the picture can't be saved.
void SaveScreenshot(HWND window, std::wstring_view name);

} // namespace qel::test
