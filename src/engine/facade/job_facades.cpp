#include "engine/facade/job_facades.h"

#include "engine/facade/job_objects.h"
#include "engine/job/active_job.h"
#include "engine/job/job_state.h"

namespace qel {
namespace {

constexpr uint32_t kNoGame = 0xFFFFFFFF;

bool IsJobActive()
{
    return GetActiveJobKind() != JobKind::None;
}

bool ControlActiveJob(void (JobState::*control)())
{
    if (!IsJobActive())
        return false;

    (Job().*control)();
    return true;
}

} // namespace

JobLease TakeJob(JobKind kind)
{
    return JobLease::Take(kind);
}

JobKind GetActiveJobKind()
{
    return ActiveJob::GetInstance().Kind();
}

bool CancelJob()
{
    return ControlActiveJob(&JobState::Cancel);
}

bool PauseJob()
{
    return ControlActiveJob(&JobState::Pause);
}

bool ResumeJob()
{
    return ControlActiveJob(&JobState::Resume);
}

bool IsJobCancelled()
{
    return !IsJobActive() || Job().IsCancelled();
}

JobProgress GetJobProgress()
{
    return Job().GetProgress();
}

Failure GetJobLastError()
{
    return Job().GetError();
}

std::wstring GetJobStatusLine()
{
    return Job().GetStatusLine();
}

std::optional<Failure> GetActiveJobLastError()
{
    if (!IsJobActive())
        return std::nullopt;
    return GetJobLastError();
}

ProgressInfo GetJobProgressInfo()
{
    switch (GetActiveJobKind())
    {
    case JobKind::Install:
        return CQELInstallObject::GetInstance().GetProgressInfo();
    case JobKind::Patch:
        return CQELPatchObject::GetInstance().GetProgressInfo();
    default:
        return {};
    }
}

std::vector<SizeShortage> GetPatchSizeList()
{
    if (GetActiveJobKind() != JobKind::Patch)
        return {};
    return CQELPatchObject::GetInstance().GetSizeList();
}

void SetJobLogSink(BaseLogFile* sink)
{
    if (IsJobActive())
        Job().SetLogSink(sink);
}

bool RunPatchJob(const PatchParams& params)
{
    return GetActiveJobKind() == JobKind::Patch && CQELPatchObject::GetInstance().StartPatch(params);
}

bool PatchFolderFromUrl(const std::wstring& locations, const std::wstring& folder)
{
    // Taken whole: a shortened address or folder would patch some other place.
    PatchParams params;
    params.game_code = kNoGame;
    params.job_kind = JobKind::Patch;
    params.download_locations = locations;
    params.install_folder = folder;
    return RunPatchJob(params);
}

} // namespace qel
