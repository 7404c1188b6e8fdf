#pragma once

// How the rest of the launcher starts, watches and stops the engine's one job. Any thread may call these.

#include "engine/job/job_error.h"
#include "engine/job/job_lease.h"
#include "engine/job/job_progress.h"
#include "engine/job/progress_info.h"
#include "engine/lists/size_account.h"
#include "games/job_params.h"

#include <optional>

namespace qel {

class BaseLogFile;

/// Takes the engine for a job of `kind`, with a fresh job state. Empty while another job has it. Its holder reads the
/// job's results before it lets the lease go.
JobLease TakeJob(JobKind kind);

/// `JobKind::None` while the engine is free.
JobKind GetActiveJobKind();

/// These three answer false, and do nothing, while no job is active.
bool CancelJob();
bool PauseJob();
bool ResumeJob();

/// Also true while no job is active.
bool IsJobCancelled();

/// These three answer for the last job while none is active.
JobProgress GetJobProgress();
Failure GetJobLastError();
std::wstring GetJobStatusLine();

/// These three are empty while no job is active, the last also during an install.
std::optional<Failure> GetActiveJobLastError();
ProgressInfo GetJobProgressInfo();
std::vector<SizeShortage> GetPatchSizeList();

/// Does nothing while no job is active.
void SetJobLogSink(BaseLogFile* sink);

/// Patches on the calling thread. False, with nothing done, unless a patch job is active.
bool RunPatchJob(const PatchParams& params);

/// `RunPatchJob` for a folder that is no game's.
bool PatchFolderFromUrl(const std::wstring& locations, const std::wstring& folder);

} // namespace qel
