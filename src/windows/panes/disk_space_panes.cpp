#include "windows/panes/disk_space_panes.h"

#include "foundation/locale/locale_manager.h"
#include "foundation/locale/text_ids.h"
#include "foundation/machine/drives.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"

namespace qel {
namespace {

constexpr int kRowHeight = 22;

} // namespace

std::vector<DriveSpaceEntry> ListFreeSpace(const std::wstring& folder)
{
    std::vector<DriveSpaceEntry> entries;
    for (const std::wstring& drive : folder.empty() ? GetFixedDrives() : std::vector{folder.substr(0, 2)})
    {
        if (const std::optional<uint64_t> free = QueryFreeDiskSpace(drive))
            entries.push_back({drive.front(), *free});
    }
    return entries;
}

void CExtraPaneHddLack::SetLackInfo(uint64_t required, std::span<const DriveSpaceEntry> free_space)
{
    const std::wstring size = FormatByteSize(required);
    SetText(L"txt_size_caution", Format(LoadString(Text::InstallNeedsSpace), size));
    Mark(L"txt_size_caution", size, kWhite, Weight::Bold);
    SetText(L"txt_disk_lack_msg", Text::InstallSpaceAdvice);

    int rows = 0;
    for (const DriveSpaceEntry& entry : free_space.first(std::min(free_space.size(), kMostListedDrives)))
    {
        ++rows;
        SetText(Format(L"txt_drive_%d", rows),
                Format(LoadString(Text::InstallDriveName), std::wstring{entry.drive, L':'}));
        SetText(Format(L"txt_drive_%d_size", rows),
                Format(LoadString(Text::DriveFreeSpace), FormatByteSize(entry.bytes)));
    }

    // The layout has room for one row, and its list grows with the frame.
    ResizeFrame({DefaultSize().width, DefaultSize().height + kRowHeight * std::max(rows - 1, 0)});
}

void ExtraPanePatchDriveSizeLack::SetDriveList(std::span<const DriveSpaceEntry> shortages)
{
    SetText(L"txt_size_caution", Text::PatchNeedsSpace);
    SetText(L"txt_disk_lack_msg", Text::PatchSpaceAdvice);

    int rows = 0;
    for (const DriveSpaceEntry& entry : shortages)
    {
        const std::wstring name = Format(L"txt_drive_name_%d", rows);
        const std::wstring size = Format(L"txt_lacked_drive_size_%d", rows++);
        SetText(name, Format(LoadString(Text::PatchDriveName), entry.drive));
        SetText(size, Format(LoadString(Text::DriveLackingSpace), FormatByteSize(entry.bytes)));
        ShowChild(name);
        ShowChild(size);
    }
    ResizeFrame({DefaultSize().width, DefaultSize().height + kRowHeight * rows});
}

} // namespace qel
