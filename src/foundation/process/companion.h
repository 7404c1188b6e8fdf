#pragma once

#include "foundation/base/win32.h"

#include <cstdint>
#include <string>

// How every layer reaches the companion app, whose link lives far above them.

namespace qel {

/// The commands of the link's message window. The companion app sends some of them itself, so the numbers are fixed.
enum class VintCommand : uint32_t
{
    IsConnected = 1,
    RegisterWorker = 2,   ///< A thread handle.
    UnregisterWorker = 3, ///< A thread handle.
    PatchProgress = 4,    ///< A `PatchProgressRecord`.
    InstallProgress = 5,  ///< An `InstallProgress`.
    ReportTick = 6,       ///< Forwards the log reporter's step and stage.
    Dialog = 7,           ///< A `VintDialogRecord`.
    DiskSpaceNeeded = 8,  ///< A `uint64_t` number of bytes.
    DiskShortage = 9,     ///< A list of `DriveBytes`.
    SpecWarning = 10,     ///< A `SpecWarningRecord`.
    Pause = 11,
    Resume = 12,
    Cancel = 13,
    RegisterFrame = 14,   ///< A window handle.
    RegisterGridJob = 15, ///< The grid library's job handle, or null when the job ends.
    ComeForward = 16,     ///< Goes to the companion app's own window.
    Maintenance = 17,     ///< A `GameMaintenanceInfo`.
    AnnouncementAnswer = 18,

    // These never travel as a message: the link serves them on the caller's thread.
    ReadReply = 0x100, ///< A `std::wstring` that takes the companion's reply text.
};

/// Runs a command, with a handle or the address of a record as its data, and gives its result. The answer is 0 while
/// there is no link; a caller that gets 0 for a question or a notice shows its own window.
LRESULT SendCompanionCommand(VintCommand command, const void* data = nullptr);

bool IsCompanionConnected();

/// The text that the companion app left as its answer to the last question; empty without one.
std::wstring ReadCompanionReply();

/// The link's end of `SendCompanionCommand`, called on the sender's thread. Null takes the link away.
using CompanionLink = LRESULT (*)(VintCommand command, LPARAM data);
void SetCompanionLink(CompanionLink link);

} // namespace qel
