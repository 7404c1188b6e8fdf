#pragma once

#include "engine/install/install_progress.h"
#include "engine/job/job_progress.h"
#include "engine/job/size_account.h"
#include "games/game.h"

// Whatever the launcher would show the player, it first offers to the companion app. False or empty means that no
// companion took it, and that the caller shows its own window.

namespace qel {

/// The companion draws these as it likes, so the numbers are fixed. They are those of the launcher's own message box,
/// whose further styles the companion doesn't take.
enum class VintDialogStyle : uint32_t
{
    Ok = 0,
    OkCancel = 1,
    YesNo = 2,
    ErrorPage = 3, ///< The first button opens the help page of the last recorded error.
    StartOrClose = 4,
};

enum class VintDialogLook : uint32_t
{
    Plain = 0,
    Error = 1, ///< Comes with the numbers of the last recorded error.
    Notice = 2,
};

enum class VintAnswer : uint32_t
{
    Accepted = 1, ///< Yes, OK, or "go on all the same".
    Declined = 2,
};

struct VintDialogRecord
{
    std::wstring_view text;
    VintDialogStyle style = VintDialogStyle::Ok;
    VintDialogLook look = VintDialogLook::Plain;
};

bool NotifyPatchProgress(const JobProgress& progress);
bool NotifyInstallProgress(const InstallProgress& progress);
bool NotifyDiskSpaceNeeded(uint64_t required_bytes);
bool NotifyDiskShortage(const std::vector<SizeShortage>& shortages);
bool NotifyMaintenance(const GameMaintenanceInfo& maintenance);

/// Both block until the player answers. If the companion cancels the run or goes away first, a notice counts as
/// accepted and a choice as declined.
std::optional<VintAnswer> AskUser(const VintDialogRecord& dialog);
std::optional<VintAnswer> AskSpecWarning(const SpecWarning& warning);

} // namespace qel
