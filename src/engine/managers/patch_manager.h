#pragma once

#include "engine/job/job_lease.h"
#include "foundation/base/failure.h"
#include "foundation/base/result.h"
#include "foundation/base/thread.h"
#include "games/job_params.h"

#include <optional>

namespace qel {

/// Runs one patch with the engine's job, on a worker of its own while a window shows its progress, and tells how it
/// ended with the failure that the player is told of. Its owner begins it; the window only watches it. The engine
/// stays taken until the manager goes, so that the window can still read the job's last progress and shortages.
class PatchManager
{
public:
    explicit PatchManager(PatchParams params) : params_(std::move(params)) {}

    /// Cancels a patch that still runs, and waits for its worker.
    ~PatchManager() { Stop(); }

    PatchManager(const PatchManager&) = delete;
    PatchManager& operator=(const PatchManager&) = delete;

    /// Takes the engine. Fails while another job has it, or when the patch lacks a location or a folder.
    Result<> Take();

    /// After `Take`: starts the worker. Fails when no thread can be made.
    Result<> Start();

    /// `Take`, then `Start`. A patch that couldn't begin has failed for good.
    Result<> Begin();

    /// Whether the worker was started; else the patch was refused, and `GetOutcome` says why.
    bool HasStarted() const { return started_; }

    const PatchParams& Params() const { return params_; }

    /// Once the worker has gone, the job's progress is its last word.
    bool IsRunning() const { return worker_.Handle() && !stopped_ && worker_.IsRunning(); }

    /// Cancels a patch that still runs and waits for its worker; then the outcome is final.
    void Stop();

    /// Done when patched; ended when cancelled or short of room (`GetPatchSizeList`) or not over yet; else failed,
    /// with the failure as the player is told of it.
    Outcome GetOutcome() const;

    /// The job's own last failure, before it is told to the player.
    Failure LastError() const;

private:
    Failure Refuse(Failure failure);
    void Run() const;
    Outcome Judge() const;

    const PatchParams params_;
    JobLease job_;
    Thread worker_;
    bool started_ = false;
    bool stopped_ = false;
    std::optional<Failure> failure_;
};

} // namespace qel
