#pragma once

#include "foundation/base/win32.h"

#include <cstdint>
#include <span>
#include <string>

namespace qel {

// A small, light, modal window with one button, for when the launcher's window is a web page and the skin would clash.
// Each function is false when the popup can't be made, and has shown nothing then.

struct DriveSpaceEntry
{
    wchar_t drive = 0;
    uint64_t bytes = 0;
};

constexpr size_t kMostListedDrives = 5;

/// Its button opens `help_url`.
bool ShowCustomPopupError(HWND owner, const std::wstring& message, const std::wstring& code_text,
                          const std::wstring& help_url);

/// Shows the text of `html`, without its markup.
bool ShowCustomPopupMessage(HWND owner, std::wstring_view html);

bool ShowCustomPopupPatchDiskLack(HWND owner, std::span<const DriveSpaceEntry> lacking);
bool ShowCustomPopupInstallDiskLack(HWND owner, uint64_t required, std::span<const DriveSpaceEntry> free_space);

} // namespace qel
