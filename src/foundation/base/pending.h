#pragma once

#include "foundation/base/lock.h"
#include "foundation/base/thread.h"

namespace qel {

/// The result of work that runs on a thread of its own, for a caller who mustn't wait for it: a window looks at it
/// as it polls, a worker waits for it beside its cancel. The thread is never joined: one that hangs in a call to
/// someone else runs on until the process ends, so `work` must own all that it touches. Copies share the result.
template <typename Result>
class Pending
{
public:
    /// Starts `work`. When no thread can be made, the result never comes.
    static Pending Start(std::function<Result()> work)
    {
        Pending pending;
        Thread thread;
        if (thread.Start([state = pending.state_, work = std::move(work)] { state->Fulfil(work()); }))
            thread.JoinOrLeave(0ms);
        return pending;
    }

    /// A result that is there from the start.
    static Pending Ready(Result result)
    {
        Pending pending;
        pending.state_->Fulfil(std::move(result));
        return pending;
    }

    /// Empty until the work has ended.
    std::optional<Result> Peek() const
    {
        const std::scoped_lock held(state_->lock);
        return state_->result;
    }

    /// Set once the result has come.
    HANDLE ReadyEvent() const { return state_->ready.Handle(); }

private:
    struct State
    {
        void Fulfil(Result value)
        {
            {
                const std::scoped_lock held(lock);
                result = std::move(value);
            }
            ready.Set();
        }

        Mutex lock;
        std::optional<Result> result;
        const Event ready;
    };

    Pending() : state_(std::make_shared<State>()) {}

    std::shared_ptr<State> state_;
};

} // namespace qel
