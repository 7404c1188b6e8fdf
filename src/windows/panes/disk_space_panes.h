#pragma once

#include "windows/panes/extra_pane.h"
#include "windows/popup/custom_popup.h"

#include <span>

namespace qel {

/// The free space on the drive of `folder` or, without one, on every fixed drive that will tell.
std::vector<DriveSpaceEntry> ListFreeSpace(const std::wstring& folder);

/// Tells how much room an install needs, and how much the drives have.
class CExtraPaneHddLack : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_hddlack";

    void SetLackInfo(uint64_t required, std::span<const DriveSpaceEntry> free_space);
};

/// Tells how much room a patch lacks on each drive.
class ExtraPanePatchDriveSizeLack : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_patch_drivelack";

    void SetDriveList(std::span<const DriveSpaceEntry> shortages);
};

} // namespace qel
