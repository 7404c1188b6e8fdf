#pragma once

#include "engine/patch/patch_strategy.h"
#include "games/job_params.h"

namespace qel {

/// Brings a folder to the release that the job's current manifest names, by deltas where there are any.
class RFMPatcher : public IPatchStrategyInterface
{
public:
    /// `params` must have a manifest pair, and outlive the patcher.
    explicit RFMPatcher(const PatchParams& params);

    bool Run() override;
    ProgressInfo GetProgressInfo() const override { return {}; }
    std::vector<SizeShortage> GetSizeList() const override { return {}; }

private:
    /// The release's manifest, unless the owner fetched it already, and its deltas from the stored one.
    bool FetchManifests();

    /// Without a record, the local files have to tell what they hold. False after a cancel.
    bool RebuildStoredFromLocalFiles();

    bool WriteFiles();
    void RemoveObsoleteFiles();

    const PatchParams& params_;
    RFMManifestPair& pair_;
};

} // namespace qel
