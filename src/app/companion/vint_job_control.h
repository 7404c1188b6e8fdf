#pragma once

#include "foundation/base/lock.h"

#include <atomic>
#include <set>

namespace qel {

/// Carries out the companion app's pause, resume and cancel on whatever work has been registered. Safe on any thread.
class VintJobControl
{
public:
    void AddWorker(HANDLE thread);
    void RemoveWorker(HANDLE thread);
    void SetFrame(HWND frame) { frame_ = frame; }

    /// Null when the job has ended. Once that call returns, the old job is no longer used.
    void SetGridJob(void* job);

    /// False when there is nothing to pause or resume.
    bool Pause();
    bool Resume();

    /// Closes the progress window, if there is one, as its cancel button would.
    void CancelFrame();

private:
    Mutex mutex_;
    std::set<HANDLE> workers_;
    void* grid_job_ = nullptr;
    std::atomic<HWND> frame_ = nullptr;
};

} // namespace qel
