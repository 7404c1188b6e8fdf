#include "engine/facade/job_objects.h"

#include "engine/facade/patch_context.h"
#include "engine/job/active_job.h"
#include "engine/job/job_state.h"
#include "engine/patch/restore_flag.h"
#include "foundation/base/immortal.h"

namespace qel {

ProgressInfo CQELObject::GetProgressInfo() const
{
    std::scoped_lock held(lock_);
    return progress_;
}

std::vector<SizeShortage> CQELObject::GetSizeList() const
{
    std::scoped_lock held(lock_);
    return size_list_;
}

void CQELObject::StartRun()
{
    ActiveJob::GetInstance().StartRun();
}

void CQELObject::SetProgressInfo(ProgressInfo progress)
{
    std::scoped_lock held(lock_);
    progress_ = std::move(progress);
}

void CQELObject::SetSizeList(std::vector<SizeShortage> size_list)
{
    std::scoped_lock held(lock_);
    size_list_ = std::move(size_list);
}

CQELInstallObject& CQELInstallObject::GetInstance()
{
    static Immortal<CQELInstallObject> instance;
    return *instance;
}

CQELPatchObject& CQELPatchObject::GetInstance()
{
    static Immortal<CQELPatchObject> instance;
    return *instance;
}

bool CQELPatchObject::StartPatch(const PatchParams& params)
{
    StartRun();
    Job().SetGameCode(params.game_code);
    CPatchContext context(params);
    const bool patched = context.Run();

    // Pollers act on the final stage, so it comes after everything that they will then read.
    SetProgressInfo(context.GetProgressInfo());
    {
        std::scoped_lock held(applied_lock_);
        applied_list_ = patched ? context.GetAppliedList() : FileListCache();
    }
    if (patched)
    {
        Job().SetStage(Stage::PatchFinished);
    }
    else if (Job().IsCancelled())
    {
        WriteRestoreFlag(params.game_code, params.download_locations, params.install_folder,
                         RestoreKind::PatchCancelled);
        Job().SetStage(Stage::Cancelled);
    }
    else
    {
        const std::vector<SizeShortage> shortages = context.GetSizeList();
        SetSizeList(shortages);
        Job().SetStage(shortages.empty() ? Stage::PatchFailed : Stage::DiskShortage);
    }
    return patched;
}

FileListCache CQELPatchObject::GetAppliedList() const
{
    std::scoped_lock held(applied_lock_);
    return applied_list_;
}

} // namespace qel
