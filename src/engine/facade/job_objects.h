#pragma once

#include "engine/job/progress_info.h"
#include "engine/lists/file_list_cache.h"
#include "engine/lists/size_account.h"
#include "foundation/base/lock.h"
#include "games/job_params.h"

namespace qel {

/// Runs jobs of one kind on the caller's thread, and keeps what the last one left for other threads to read.
class CQELObject
{
public:
    /// The download statistics of the last run that has ended.
    ProgressInfo GetProgressInfo() const;

    /// The shortages of the last run that failed. Only patches fill it.
    std::vector<SizeShortage> GetSizeList() const;

protected:
    /// Gives a run a fresh job state. A cancel that came between `TakeJob` and the first run is not lost.
    static void StartRun();

    void SetProgressInfo(ProgressInfo progress);
    void SetSizeList(std::vector<SizeShortage> size_list);

private:
    mutable Mutex lock_;
    ProgressInfo progress_;
    std::vector<SizeShortage> size_list_;
};

/// The process's one runner of install jobs.
class CQELInstallObject : public CQELObject
{
public:
    static CQELInstallObject& GetInstance();

    /// Runs one install. It ends in the stage finished, failed or cancelled.
    bool StartInstall(const InstallParams& params);
};

/// The process's one runner of patch jobs.
class CQELPatchObject : public CQELObject
{
public:
    static CQELPatchObject& GetInstance();

    /// Runs one patch. It ends in the stage finished, failed, short of disk space or cancelled; a cancelled patch
    /// leaves the restore flag, so that the game's next launch finishes it.
    bool StartPatch(const PatchParams& params);

    /// The server's file list that the last patch brought the game up to. The empty cache after a patch that failed
    /// or used none.
    FileListCache GetAppliedList() const;

private:
    mutable Mutex applied_lock_;
    FileListCache applied_list_;
};

} // namespace qel
