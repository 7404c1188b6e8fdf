#include "engine/managers/patch_manager.h"

#include "engine/facade/job_facades.h"
#include "engine/job/job_error.h"
#include "foundation/log/log.h"
#include "services/companion/companion.h"
#include "services/report/log_reporter.h"

#include <utility>

namespace qel {

Result<> PatchManager::Take()
{
    job_ = TakeJob(JobKind::Patch);
    if (!job_)
    {
        Log(L"Cannot initialize the QEL Library");
        return Refuse({.result = ErrorResult::JobNotStarted});
    }
    SetJobLogSink(&CQELLog::GetInstance());

    if (params_.download_locations.empty() || params_.install_folder.empty())
    {
        Log(L"Empty : Patch Url(%d) or Patch Dir(%d)", params_.download_locations.size(),
            params_.install_folder.size());
        return Refuse({.result = ErrorResult::BadParameter});
    }
    return {};
}

Result<> PatchManager::Start()
{
    if (!job_ || !worker_.Start([this] { Run(); }))
        return Refuse({.result = ErrorResult::StartProgram});

    started_ = true;
    Companion().RegisterWorker(worker_.Handle());
    return {};
}

Result<> PatchManager::Begin()
{
    if (Result<> taken = Take(); !taken)
        return taken;
    return Start();
}

/// A patch that couldn't start is told as the patch's own failure, in the stage that the run is in.
Failure PatchManager::Refuse(Failure failure)
{
    failure.code = ReportedErrorCode(failure, ErrorCode::Patch);
    failure_ = CQELLogReporter::GetInstance().InCurrentStage(std::move(failure));
    return *failure_;
}

void PatchManager::Run() const
{
    RunPatchJob(params_);
    CQELLogReporter::GetInstance().SetDownloadStatistics(GetJobProgressInfo().MakeReport());
}

void PatchManager::Stop()
{
    if (!worker_.Handle() || std::exchange(stopped_, true))
        return;

    if (worker_.IsRunning())
        CancelJob();
    Companion().UnregisterWorker(worker_.Handle());
    worker_.Join();
    CQELLogReporter::GetInstance().RefreshElapsedSeconds();

    if (const Outcome outcome = Judge(); outcome.IsFailed())
        failure_ = outcome.Why();
}

Outcome PatchManager::Judge() const
{
    const Stage stage = GetJobProgress().stage;
    if (stage == Stage::PatchFinished)
        return Outcome::Done();
    if (stage == Stage::Cancelled || !GetPatchSizeList().empty())
        return Outcome::Ended();

    // Whatever stage it left: a worker that has gone without success or a cancel has failed.
    return AsReported(GetJobLastError(), ErrorCode::Patch);
}

Outcome PatchManager::GetOutcome() const
{
    if (failure_)
        return *failure_;
    return stopped_ ? Judge() : Outcome::Ended();
}

Failure PatchManager::LastError() const
{
    return GetJobLastError();
}

} // namespace qel
