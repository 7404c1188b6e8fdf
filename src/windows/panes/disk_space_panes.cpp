/*
 * These panes show how much room the drives have for an install, or how much a patch still lacks
 * on them. Each gets one text row per drive, written into controls whose names carry a row number.
 * CExtraPaneHddLack asks the drives itself, and FrameSize tells how tall a frame its list needs.
 * ExtraPanePatchDriveSizeLack is handed its shortages and resizes its own frame. Both use the same
 * row height.
 */
#include "windows/panes/disk_space_panes.h"

#include "foundation/machine/drives.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {
namespace {

constexpr int kRowHeight = 22;

} // namespace

std::vector<DriveSpaceEntry> ListFreeSpace(const std::wstring& folder)
{
    std::vector<DriveSpaceEntry> entries;
    // The first two characters name the drive: "D:\Games" gives "D:".
    for (const std::wstring& drive : folder.empty() ? GetFixedDrives() : std::vector{folder.substr(0, 2)})
    {
        // A drive that can't be queried gets no entry, so the list may be shorter than the drives
        // asked, or empty.
        if (const std::optional<uint64_t> free = QueryFreeDiskSpace(drive))
            entries.push_back({drive.front(), *free});
    }
    return entries;
}

Size CExtraPaneHddLack::FrameSize(size_t rows)
{
    constexpr int kWidth = 480;
    constexpr int kHeightWithoutRows = 281;
    // Three rows give a height of 281 + 3 * 22 = 347.
    return {kWidth, kHeightWithoutRows + kRowHeight * static_cast<int>(rows)};
}

void CExtraPaneHddLack::SetLackInfo(uint64_t required, const std::wstring& folder)
{
    const std::wstring size = FormatByteSize(required);
    SetText(L"txt_size_caution", Format(LoadString(Text::InstallNeedsSpace), size));
    Mark(L"txt_size_caution", size, kWhite, Weight::Bold);
    SetText(L"txt_disk_lack_msg", Text::InstallSpaceAdvice);

    // A drive that won't tell keeps its row as laid out, so that each drive stays where the list puts it.
    const std::vector<std::wstring> drives = folder.empty() ? GetFixedDrives() : std::vector{folder.substr(0, 2)};
    const size_t rows = std::min(drives.size(), kMostListedDrives);
    for (size_t row = 1; row <= rows; ++row)
    {
        // The control names count from 1 and the vector from 0.
        const std::wstring& drive = drives[row - 1];
        if (const std::optional<uint64_t> free = QueryFreeDiskSpace(drive))
        {
            SetText(Format(L"txt_drive_%u", row), Format(LoadString(Text::InstallDriveName), drive));
            SetText(Format(L"txt_drive_%u_size", row), Format(LoadString(Text::DriveFreeSpace), FormatByteSize(*free)));
        }
    }
    if (folder.empty())
        GrowDriveBox(rows);
}

/// The layout's box has room for one row.
void CExtraPaneHddLack::GrowDriveBox(size_t rows) const
{
    CControl* box = FindChild(L"rgn_hddlack1");
    if (!box || rows == 0)
        return;

    const Rect place = box->GetRect();
    // The first row is already in the box's height, so three rows add 44 and the top left corner
    // stays put.
    box->MoveTo(Rect::At(place.Origin(), {place.width, place.height + kRowHeight * static_cast<int>(rows - 1)}));
}

void ExtraPanePatchDriveSizeLack::SetDriveList(std::span<const DriveSpaceEntry> shortages)
{
    SetText(L"txt_size_caution", Text::PatchNeedsSpace);
    SetText(L"txt_disk_lack_msg", Text::PatchSpaceAdvice);

    int rows = 0;
    for (const DriveSpaceEntry& entry : shortages)
    {
        const std::wstring name = Format(L"txt_drive_name_%d", rows);
        // Both names need the same number, so the count goes up only in the second. These rows
        // start at 0, and afterwards `rows` is the number of rows filled.
        const std::wstring size = Format(L"txt_lacked_drive_size_%d", rows++);
        SetText(name, Format(LoadString(Text::PatchDriveName), entry.drive));
        SetText(size, Format(LoadString(Text::DriveLackingSpace), FormatByteSize(entry.bytes)));
        ShowChild(name);
        ShowChild(size);
    }
    ResizeFrame({DefaultSize().width, DefaultSize().height + kRowHeight * rows});
}

} // namespace qel
