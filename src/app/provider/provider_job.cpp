#include "app/provider/provider_job.h"

#include "engine/facade/job_facades.h"

namespace qel {

bool ProviderJob::Begin(JobKind kind)
{
    const std::scoped_lock held(lock_);
    if (!ReleaseLocked())
        return false;
    job_ = TakeJob(kind);
    if (!job_)
        return false;

    state_ = State::Running;
    return true;
}

void ProviderJob::Finish()
{
    const std::scoped_lock held(lock_);
    state_ = State::Finished;
}

bool ProviderJob::Release()
{
    const std::scoped_lock held(lock_);
    return ReleaseLocked();
}

bool ProviderJob::ReleaseLocked()
{
    if (state_ == State::Finished)
    {
        job_.Release();
        state_ = State::None;
    }
    return state_ == State::None;
}

} // namespace qel
