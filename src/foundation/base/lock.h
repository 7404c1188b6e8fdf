#pragma once

#include "foundation/base/event.h"

#include <mutex>

namespace qel {

/// A lock within the process, for `std::scoped_lock`. Not recursive.
class Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    friend class Condition;

    SRWLOCK lock_ = SRWLOCK_INIT;
};

/// Lets the holder of a `Mutex` sleep until the state behind it changes.
class Condition
{
public:
    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    template <typename Predicate>
    void Wait(Mutex& held, Predicate ready)
    {
        while (!ready())
            SleepConditionVariableSRW(&condition_, &held.lock_, INFINITE, 0);
    }

    /// One sleep, which may end early and for no reason: test the state afterwards.
    void WaitAtMost(Mutex& held, Milliseconds timeout)
    {
        SleepConditionVariableSRW(&condition_, &held.lock_, ToWaitTime(timeout), 0);
    }

    void NotifyAll() { WakeAllConditionVariable(&condition_); }

private:
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

} // namespace qel
