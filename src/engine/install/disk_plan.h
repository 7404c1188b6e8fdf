#pragma once

#include "engine/install/setup_state.h"

#include <optional>

namespace qel {

// Which drives have room for an install and its download. A size fits when it is less than the free space; a drive
// that won't tell its free space has no room.

/// "C:" or "\\SERVER\SHARE", in capitals. Empty unless the path is absolute.
std::wstring GetDriveOf(std::wstring_view path);

/// The free bytes of a drive where `size` fits; empty where it doesn't.
std::optional<uint64_t> FreeSpaceIfFits(const std::wstring& drive, uint64_t size);

/// Sets the state's `kind`. When its folders lack room, moves its install path to the first fixed drive that has some.
void PlanDiskSpace(SetupState& state);

struct DriveChoice
{
    std::wstring install_drive;
    std::wstring download_drive;
};

/// The first fixed drives that take the install and the download.
std::optional<DriveChoice> ChooseDrives(uint64_t required_size, uint64_t download_size);

/// The drive for the download of an install that goes to `install_drive`: that one if it takes both, else the first
/// other fixed drive with room. Empty also when the install itself doesn't fit.
std::optional<std::wstring> ChooseDownloadDrive(const std::wstring& install_drive, uint64_t required_size,
                                                uint64_t download_size);

} // namespace qel
