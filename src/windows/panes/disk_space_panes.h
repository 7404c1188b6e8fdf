#pragma once

#include "windows/panes/extra_pane.h"
#include "windows/popup/custom_popup.h"

#include <span>

namespace qel {

/// The free space on the drive of `folder` or, without one, on every fixed drive that will tell.
std::vector<DriveSpaceEntry> ListFreeSpace(const std::wstring& folder);

/// Tells how much room an install needs, and how much the drives have: the drive of `folder` or, without one, the
/// first fixed drives, each in its own row.
class CExtraPaneHddLack : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_hddlack";

    /// For a list of `rows` drives.
    static Size FrameSize(size_t rows);

    void SetLackInfo(uint64_t required, const std::wstring& folder);

private:
    void GrowDriveBox(size_t rows) const;
};

/// Tells how much room a patch lacks on each drive.
class ExtraPanePatchDriveSizeLack : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_patch_drivelack";

    void SetDriveList(std::span<const DriveSpaceEntry> shortages);
};

} // namespace qel
