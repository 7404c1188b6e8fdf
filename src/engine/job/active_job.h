#pragma once

#include "foundation/base/lock.h"
#include "games/job_params.h"

#include <atomic>

namespace qel {

/// Which kind of job has the engine. Outside the engine, use the facades; a job is taken and given back by a
/// `JobLease`.
class ActiveJob
{
public:
    static ActiveJob& GetInstance();

    JobKind Kind() const { return kind_; }

    /// Makes the job state ready for a run. The first run after `Begin` heeds a cancel that came before it.
    void StartRun();

private:
    friend class JobLease;

    /// False while a job is active. From here on the job can be cancelled, though it doesn't run yet.
    bool Begin(JobKind kind);
    void End();

    Mutex lock_;
    std::atomic<JobKind> kind_ = JobKind::None;
    bool awaits_first_run_ = false;
};

} // namespace qel
