#pragma once

#include "engine/job/progress_info.h"
#include "engine/job/size_account.h"

namespace qel {

/// One way to bring a folder up to date. A strategy serves one run.
class IPatchStrategyInterface
{
public:
    virtual ~IPatchStrategyInterface() = default;

    virtual bool Run() = 0;

    /// The download statistics of the run.
    virtual ProgressInfo GetProgressInfo() const = 0;

    /// Not empty when the run failed for lack of disk space.
    virtual std::vector<SizeShortage> GetSizeList() const = 0;
};

} // namespace qel
