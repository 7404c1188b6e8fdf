#include "foundation/machine/drives.h"

#include "foundation/files/folders.h"
#include "foundation/system/machine.h"
#include "foundation/text/path.h"

#include <algorithm>

namespace qel {

std::vector<std::wstring> GetFixedDrives()
{
    std::vector<std::wstring> drives;
    for (const Drive& drive : Machine::Current().GetDrives())
    {
        if (drive.type == DRIVE_FIXED)
            drives.push_back({drive.letter, L':'});
    }
    return drives;
}

std::vector<std::wstring> GetFixedDriveRoots()
{
    std::vector<std::wstring> roots = GetFixedDrives();
    for (std::wstring& root : roots)
        root += L'\\';
    return roots;
}

std::optional<uint64_t> QueryFreeDiskSpace(const std::wstring& folder)
{
    const std::optional<DiskSpace> space = Machine::Current().GetDiskSpace(folder);
    if (!space)
        return std::nullopt;
    return space->available;
}

uint64_t GetFreeDiskSpace(const std::wstring& folder)
{
    const std::optional<std::wstring> place = folder.empty() ? GetSystemFolder() : folder;
    const std::optional<DiskSpace> space = place ? Machine::Current().GetDiskSpace(*place) : std::nullopt;
    return space ? space->free : 0;
}

uint32_t GetSystemVolumeSerial()
{
    const std::optional<std::wstring> folder = GetSystemFolder();
    DWORD serial = 0;
    if (!folder ||
        !GetVolumeInformationW(GetPathRoot(*folder).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return 0;
    return std::max<uint32_t>(serial, 1);
}

} // namespace qel
