#pragma once

#include "engine/job/job_error.h"
#include "foundation/base/lock.h"
#include "qel/grid_download.h"

#include <atomic>
#include <optional>

namespace qel {

/// Turns the grid engine's events, which come on its threads, into the job's counts and error and the end of a wait.
class GridEvents
{
public:
    /// The engine's callback; `user` is a `GridEvents`.
    static void __stdcall OnEvent(uint32_t event, GridEventData* data, void* user) noexcept;

    /// The job's error has then been recorded.
    bool HasFailed() const { return failed_; }

    /// True when the engine completes its job. False when it fails, the network stays away or the job is cancelled.
    bool WaitForEnd();

private:
    using Clock = std::chrono::steady_clock;

    void OnJobEvent(uint32_t event, GridEventData* data);
    void OnError(GridEventData* data);
    void OnNetworkLost();
    void OnNetworkBack();

    /// `kForever` while the network is there.
    Milliseconds TimeLeftToRecover() const;

    void Fail(ErrorResult code, uint32_t sub_code);

    std::atomic<bool> failed_ = false;
    Event ended_;
    Event network_changed_{Event::Kind::AutoReset};

    mutable Mutex network_lock_;
    std::optional<Clock::time_point> recovery_deadline_;

    /// The news of a recovery has overtaken that of the loss.
    bool recovered_early_ = false;
};

} // namespace qel
