#pragma once

#include "engine/patch/patch_strategy.h"

#include <memory>

namespace qel {

/// Picks the strategy that fits a job's parameters, and runs it.
class CPatchContext
{
public:
    /// `params` must outlive the context.
    explicit CPatchContext(const PatchParams& params) : strategy_(CreateStrategy(params)) {}

    bool Run() { return strategy_->Run(); }
    ProgressInfo GetProgressInfo() const { return strategy_->GetProgressInfo(); }
    std::vector<SizeShortage> GetSizeList() const { return strategy_->GetSizeList(); }
    FileListCache GetAppliedList() const { return strategy_->GetAppliedList(); }

private:
    static std::unique_ptr<IPatchStrategyInterface> CreateStrategy(const PatchParams& params);

    std::unique_ptr<IPatchStrategyInterface> strategy_;
};

} // namespace qel
