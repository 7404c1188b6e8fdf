#include "engine/install/disk_plan.h"

#include "foundation/log/log.h"
#include "foundation/machine/drives.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <array>

namespace qel {
namespace {

/// How much the given download folder's drive can take.
enum class DownloadDriveMode
{
    TakesBoth,
    TakesDownloadOnly,
    TakesNeither,
};

std::optional<uint64_t> FreeSpace(const std::wstring& drive)
{
    return drive.empty() ? std::nullopt : QueryFreeDiskSpace(WithTrailingBackslash(drive));
}

bool HasSpaceOnCurrentPaths(const SetupState& state)
{
    const std::wstring install_drive = GetDriveOf(state.install_path);
    const std::wstring download_drive = GetDriveOf(state.download_path);
    const uint64_t needed = state.required_size + (install_drive == download_drive ? state.download_size : 0);
    if (needed == 0)
        return true;
    return FreeSpaceIfFits(install_drive, needed) && FreeSpaceIfFits(download_drive, state.download_size);
}

DownloadDriveMode GetDownloadDriveMode(const SetupState& state)
{
    if (state.is_local)
        return DownloadDriveMode::TakesBoth;

    const std::optional<uint64_t> free = FreeSpace(GetDriveOf(state.download_path));
    if (free && state.required_size + state.download_size < *free)
        return DownloadDriveMode::TakesBoth;
    return free && *free < state.download_size ? DownloadDriveMode::TakesNeither : DownloadDriveMode::TakesDownloadOnly;
}

/// Goes through the fixed drives until both the install and the download have a place.
SetupKind SearchFixedDrives(SetupState& state)
{
    const std::vector<std::wstring> drives = GetFixedDrives();
    state.drive_count = static_cast<uint32_t>(drives.size());
    const DownloadDriveMode mode = GetDownloadDriveMode(state);
    const std::wstring download_drive = GetDriveOf(state.download_path);

    SetupKind kind = SetupKind::NoRoom;
    std::wstring install_drive;
    bool install_found = false;
    bool download_found = state.is_local;
    for (const std::wstring& drive : drives)
    {
        std::optional<uint64_t> room = FreeSpace(drive);
        if (!room)
            continue;

        if (!install_found && state.required_size < *room)
        {
            state.install_path.replace(0, GetDriveOf(state.install_path).size(), drive);
            install_drive = drive;
            install_found = true;
            *room -= state.required_size;
        }
        download_found = download_found || state.download_size < *room;

        const bool keeps_download_folder =
            mode == DownloadDriveMode::TakesBoth ||
            (mode == DownloadDriveMode::TakesDownloadOnly && install_drive != download_drive);
        if (install_found && keeps_download_folder)
            return SetupKind::Fits;
        if (install_found && download_found)
            return SetupKind::ChooseBothFolders;

        // The install would crowd the download out of its drive. Better to find the install another; failing that,
        // the download has to move.
        if (mode == DownloadDriveMode::TakesDownloadOnly)
            install_found = false;
        if (!install_found && download_found && !install_drive.empty())
            kind = SetupKind::ChooseBothFolders;
    }

    const bool only_download_lacks = kind == SetupKind::NoRoom && install_found && install_drive != download_drive;
    return only_download_lacks ? SetupKind::NoRoomForDownload : kind;
}

/// Gives each of the two sizes the first drive with room left, the first size going first on every drive.
std::optional<std::array<std::wstring, 2>> PlaceInOrder(const std::array<uint64_t, 2>& sizes)
{
    std::array<std::wstring, 2> places;
    for (const std::wstring& drive : GetFixedDrives())
    {
        uint64_t room = FreeSpace(drive).value_or(0);
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            if (places[i].empty() && sizes[i] < room)
            {
                places[i] = drive;
                room -= sizes[i];
            }
        }
        if (!places[0].empty() && !places[1].empty())
            return places;
    }
    return std::nullopt;
}

} // namespace

std::wstring GetDriveOf(std::wstring_view path)
{
    return ToUpper(WithoutTrailingBackslash(GetPathRoot(path)));
}

std::optional<uint64_t> FreeSpaceIfFits(const std::wstring& drive, uint64_t size)
{
    const std::optional<uint64_t> free = FreeSpace(drive);
    return free && size < *free ? free : std::nullopt;
}

void PlanDiskSpace(SetupState& state)
{
    if (state.required_size == 0 && state.download_size == 0 && !state.sizes_optional)
        Log(L"Download Space Calculate Fail - Cannot notify expected install space to user");
    state.kind = HasSpaceOnCurrentPaths(state) ? SetupKind::Fits : SearchFixedDrives(state);
}

std::optional<DriveChoice> ChooseDrives(uint64_t required_size, uint64_t download_size)
{
    if (const auto places = PlaceInOrder({required_size, download_size}))
        return DriveChoice{.install_drive = places->front(), .download_drive = places->back()};
    if (const auto places = PlaceInOrder({download_size, required_size}))
        return DriveChoice{.install_drive = places->back(), .download_drive = places->front()};
    return std::nullopt;
}

std::optional<std::wstring> ChooseDownloadDrive(const std::wstring& install_drive, uint64_t required_size,
                                                uint64_t download_size)
{
    if (!FreeSpaceIfFits(install_drive, required_size))
        return std::nullopt;
    if (FreeSpaceIfFits(install_drive, required_size + download_size))
        return install_drive;

    for (const std::wstring& drive : GetFixedDrives())
    {
        if (drive != install_drive && FreeSpaceIfFits(drive, download_size))
            return drive;
    }
    return std::nullopt;
}

} // namespace qel
