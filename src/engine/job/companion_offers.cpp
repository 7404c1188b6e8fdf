#include "engine/job/companion_offers.h"

#include "foundation/process/companion.h"

namespace qel {
namespace {

std::optional<VintAnswer> ToAnswer(LRESULT result)
{
    if (result == 0)
        return std::nullopt;
    return static_cast<VintAnswer>(result);
}

} // namespace

bool NotifyPatchProgress(const JobProgress& progress)
{
    return SendCompanionCommand(VintCommand::PatchProgress, &progress) != 0;
}

bool NotifyInstallProgress(const InstallProgress& progress)
{
    return SendCompanionCommand(VintCommand::InstallProgress, &progress) != 0;
}

bool NotifyDiskSpaceNeeded(uint64_t required_bytes)
{
    return SendCompanionCommand(VintCommand::DiskSpaceNeeded, &required_bytes) != 0;
}

bool NotifyDiskShortage(const std::vector<SizeShortage>& shortages)
{
    return SendCompanionCommand(VintCommand::DiskShortage, &shortages) != 0;
}

bool NotifyMaintenance(const GameMaintenanceInfo& maintenance)
{
    return SendCompanionCommand(VintCommand::Maintenance, &maintenance) != 0;
}

std::optional<VintAnswer> AskUser(const VintDialogRecord& dialog)
{
    return ToAnswer(SendCompanionCommand(VintCommand::Dialog, &dialog));
}

std::optional<VintAnswer> AskSpecWarning(const SpecWarning& warning)
{
    return ToAnswer(SendCompanionCommand(VintCommand::SpecWarning, &warning));
}

} // namespace qel
