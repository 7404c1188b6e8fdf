#include "app/companion/vint_job_control.h"

#include "engine/facade/job_facades.h"
#include "engine/grid/grid_wrapper.h"
#include "foundation/base/enums.h"
#include "foundation/window/question.h"

namespace qel {

void VintJobControl::AddWorker(HANDLE thread)
{
    const std::scoped_lock lock(mutex_);
    workers_.insert(thread);
}

void VintJobControl::RemoveWorker(HANDLE thread)
{
    const std::scoped_lock lock(mutex_);
    workers_.erase(thread);
}

void VintJobControl::SetGridJob(void* job)
{
    const std::scoped_lock lock(mutex_);
    grid_job_ = job;
}

bool VintJobControl::Pause()
{
    const std::scoped_lock lock(mutex_);
    if (grid_job_)
        return PauseGridJob(grid_job_);

    // The workers stop at their next look at the job. Suspended just anywhere, they might hold the heap's lock.
    return !workers_.empty() && PauseJob();
}

bool VintJobControl::Resume()
{
    const std::scoped_lock lock(mutex_);

    // Also beside a grid job, which may have been registered after the pause.
    const bool resumed = ResumeJob() && !workers_.empty();
    return grid_job_ ? ResumeGridJob(grid_job_) : resumed;
}

void VintJobControl::CancelFrame()
{
    const HWND frame = frame_;
    if (!IsWindow(frame))
        return;

    Resume();
    PostMessageW(frame, WM_CLOSE, ToNumber(Answer::Cancel), 0);
}

} // namespace qel
