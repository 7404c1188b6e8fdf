#include "engine/job/active_job.h"

#include "engine/job/job_lease.h"
#include "engine/job/job_state.h"
#include "foundation/base/immortal.h"

#include <utility>

namespace qel {

ActiveJob& ActiveJob::GetInstance()
{
    static Immortal<ActiveJob> instance;
    return *instance;
}

bool ActiveJob::Begin(JobKind kind)
{
    // An unknown kind is refused without touching the registration of a job that is running.
    std::scoped_lock held(lock_);
    if (kind_ != JobKind::None || (kind != JobKind::Install && kind != JobKind::Patch))
        return false;

    Job().Start();
    awaits_first_run_ = true;
    kind_ = kind;
    return true;
}

void ActiveJob::End()
{
    std::scoped_lock held(lock_);
    awaits_first_run_ = false;
    kind_ = JobKind::None;
}

void ActiveJob::StartRun()
{
    std::scoped_lock held(lock_);
    if (std::exchange(awaits_first_run_, false))
        Job().ResetProgress();
    else
        Job().Start();
}

JobLease::JobLease(JobLease&& other) noexcept : kind_(std::exchange(other.kind_, JobKind::None)) {}

JobLease& JobLease::operator=(JobLease&& other) noexcept
{
    if (this != &other)
    {
        Release();
        kind_ = std::exchange(other.kind_, JobKind::None);
    }
    return *this;
}

JobLease::~JobLease()
{
    Release();
}

JobLease JobLease::Take(JobKind kind)
{
    return ActiveJob::GetInstance().Begin(kind) ? JobLease(kind) : JobLease();
}

void JobLease::Release()
{
    if (std::exchange(kind_, JobKind::None) != JobKind::None)
        ActiveJob::GetInstance().End();
}

} // namespace qel
