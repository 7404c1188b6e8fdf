#pragma once

#include "foundation/base/win32.h"
#include "foundation/window/question.h"

#include <cstdint>
#include <string>

// How every layer reaches the companion app, whose link lives far above them.

namespace qel {

/// The commands of the link. The companion app sends some of them itself, so the numbers are fixed.
enum class VintCommand : uint32_t
{
    IsConnected = 1,
    RegisterWorker = 2,   ///< A thread handle.
    UnregisterWorker = 3, ///< A thread handle.
    PatchProgress = 4,    ///< A `JobProgress`.
    InstallProgress = 5,  ///< An `InstallProgress`.
    ReportTick = 6,       ///< Forwards the log reporter's step and stage.
    Dialog = 7,           ///< A `CompanionQuestion`. Waits, and gives the answer.
    DiskSpaceNeeded = 8,  ///< A `uint64_t` number of bytes.
    DiskShortage = 9,     ///< A `std::vector<SizeShortage>`.
    SpecWarning = 10,     ///< A `SpecWarning`. Waits, and gives the answer.
    Pause = 11,
    Resume = 12,
    Cancel = 13,
    RegisterFrame = 14,   ///< A window handle.
    RegisterGridJob = 15, ///< The grid library's job handle, or null when the job ends.
    ComeForward = 16,     ///< Asks the companion app to come to the front.
    Maintenance = 17,     ///< A `GameMaintenanceInfo`.
    AnnouncementAnswer = 18,

    ReadReply = 0x100, ///< A `std::wstring` that takes the companion's reply text.
};

/// A message box, for the companion app to show.
struct CompanionQuestion
{
    std::wstring html;
    Buttons buttons = Buttons::Ok;
    Look look = Look::Plain;
};

/// Runs a command, with a handle or the address of a record as its data, and gives its result. The answer is 0 while
/// there is no link; a caller that gets 0 for a question or a notice shows its own window.
LRESULT SendCompanionCommand(VintCommand command, const void* data = nullptr);

bool IsCompanionConnected();

/// The text that the companion app left as its answer to the last question; empty without one.
std::wstring ReadCompanionReply();

/// The class of the link's window, by which the companion app finds the launcher that serves a game.
std::wstring GetCompanionLinkClassName(uint32_t game_code);

/// The link's end of `SendCompanionCommand`, called on the sender's thread. Null takes the link away.
using CompanionLink = LRESULT (*)(VintCommand command, LPARAM data);
void SetCompanionLink(CompanionLink link);

} // namespace qel
