#pragma once

#include "engine/job/progress_info.h"
#include "engine/lists/file_list_cache.h"
#include "engine/lists/size_account.h"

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

    /// The server's file list that the run brought the game up to; the empty cache when it used none.
    virtual FileListCache GetAppliedList() const { return {}; }
};

} // namespace qel
