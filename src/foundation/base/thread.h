#pragma once

#include "foundation/base/event.h"

#include <functional>
#include <memory>
#include <optional>

namespace qel {

/// A thread that its owner joins, at the latest on destruction. Declare it after the members that its body uses,
/// and give the body a way to be told to stop.
class Thread
{
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { Join(); }

    /// Joins an earlier run, then runs `body`. False, with the last error set, when no thread could be made.
    [[nodiscard]] bool Start(std::function<void()> body);

    /// True once the thread has ended, or if none was started; false when the time ran out first.
    bool Wait(Milliseconds timeout) const;
    bool IsRunning() const { return !Wait(0ms); }

    /// Waits for the end and forgets the thread.
    void Join();

    /// For a shutdown, which mustn't hang on a thread that is stuck in a call to someone else: waits up to `bound`
    /// for the end, then forgets the thread all the same. One that is still running is left to run on until the
    /// process ends, with its body and this module; its body must own all that it touches. True when it had ended.
    bool JoinOrLeave(Milliseconds bound);

    /// Null while there is no thread.
    HANDLE Handle() const { return handle_.Get(); }
    DWORD Id() const { return id_; }

private:
    struct Body;
    static unsigned __stdcall Run(void* body) noexcept;

    std::shared_ptr<Body> body_;
    UniqueHandle handle_;
    DWORD id_ = 0;
};

/// Runs `work` on a thread of its own, and waits for its result `bound` at most: for a call to someone else that may
/// wait far longer, where giving up is better than waiting. Empty when it took longer, or no thread could be made; it
/// then runs on until the process ends, so it must own all that it touches.
template <typename Result>
std::optional<Result> RunWithin(Milliseconds bound, std::function<Result()> work)
{
    const auto result = std::make_shared<std::optional<Result>>();
    Thread thread;
    if (!thread.Start([result, work = std::move(work)] { *result = work(); }) || !thread.JoinOrLeave(bound))
        return std::nullopt;
    return *result;
}

} // namespace qel
