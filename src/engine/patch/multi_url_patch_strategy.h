#pragma once

#include "engine/patch/basic_patch_strategy.h"
#include "engine/patch/manual_patch.h"

namespace qel {

/// Patches one folder from several locations in turn, each with its own lists. It stops at the first that fails.
class CMultiUrlPatchStrategy : public CBasicPatchStrategy
{
public:
    /// Takes the game's manual-patch records out of the registry.
    explicit CMultiUrlPatchStrategy(const PatchParams& params);

    bool Run() override;

private:
    bool DownloadPatchFiles(CPatchDownInfo& info) override;

    CManualPatchEx manual_patch_;
};

} // namespace qel
