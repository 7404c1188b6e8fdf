#pragma once

#include "engine/job/job_lease.h"
#include "foundation/base/lock.h"
#include "games/job_params.h"

namespace qel {

/// The provider's hold on the engine. A job that has ended stays the active one, so that the host can still read its
/// progress and its error, until the next job takes over from it.
class ProviderJob
{
public:
    /// False while a job is running, ours or anyone else's.
    [[nodiscard]] bool Begin(JobKind kind);
    void Finish();

    /// Gives the engine back. False while the job is still running.
    bool Release();

private:
    enum class State
    {
        None,
        Running,
        Finished,
    };

    bool ReleaseLocked();

    Mutex lock_;
    State state_ = State::None;
    JobLease job_;
};

} // namespace qel
