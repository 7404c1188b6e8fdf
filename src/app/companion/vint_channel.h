#pragma once

#include "foundation/base/win32.h"

#include <cstdint>
#include <string>

// The way to the companion app's process: its windows, the messages between the two, and the memory that they share.
// docs/formats.md describes the protocol.

namespace qel {

/// The commands of message 8024 to the launcher's link window and, for `ComeForward`, to the companion's. The
/// companion app sends some of them itself, so the numbers are fixed. The launcher's own parts reach the link through
/// `CompanionLink` rather than by these numbers.
enum class VintCommand : uint32_t
{
    IsConnected = 1,
    RegisterWorker = 2,
    UnregisterWorker = 3,
    PatchProgress = 4,
    InstallProgress = 5,
    ReportTick = 6,
    Dialog = 7,
    DiskSpaceNeeded = 8,
    DiskShortage = 9,
    SpecWarning = 10,
    Pause = 11,
    Resume = 12,
    Cancel = 13,
    RegisterFrame = 14,
    RegisterGridJob = 15,
    ComeForward = 16,
    Maintenance = 17,
    AnnouncementAnswer = 18,
};

enum class VintMessage : UINT
{
    Command = 8024,
    Answer = 8025,
    KeepAlive = 8026,
    RunRequest = 8027,
    Announcement = 8028,
    AuthToken = 61025,
};

/// Null when the companion app isn't running. Any program can make a window of its classes, and would be handed the
/// player's passport: only a window of the program that is registered as the companion app counts.
HWND FindVintMessageWindow();
HWND FindVintMainWindow();

/// The window's reply; 0 when it is null, gone or hung.
LRESULT SendToVint(HWND window, VintMessage message, WPARAM wparam, LPARAM lparam);

/// Lets the companion app, which isn't elevated, reach a launcher that is.
void AllowVintWindowMessages();

/// Tells the companion app who is about to play. True when it took note; its answer follows as a command.
bool AnnounceToVint(uint32_t game_code, std::wstring_view serial_text, std::wstring_view passport);

/// Hands the token of an activation link to the companion app, if that is running.
void SendAuthTokenToVint(std::wstring_view token);

} // namespace qel
