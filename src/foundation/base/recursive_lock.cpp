#include "foundation/base/recursive_lock.h"

namespace qel {

namespace {

constexpr uint32_t kSpinCount = 4000;

/// A waiter looks again now and then, but never enters while the lock is held.
constexpr Milliseconds kWaitSlice = 300s;

} // namespace

uint32_t CSLock::SpinCount()
{
    static const uint32_t spin_count = [] {
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        return system.dwNumberOfProcessors > 1 ? kSpinCount : 0;
    }();
    return spin_count;
}

CSLock::CSLock() = default;

bool CSLock::TryEnter()
{
    const DWORD self = GetCurrentThreadId();
    for (uint32_t attempt = 0; attempt <= spin_count_; ++attempt)
    {
        if (int32_t free = 0; entries_.compare_exchange_strong(free, 1))
        {
            owner_ = self;
            recursion_ = 1;
            return true;
        }
        if (owner_ == self)
        {
            ++entries_;
            ++recursion_;
            return true;
        }
    }
    return false;
}

void CSLock::Enter()
{
    if (TryEnter())
        return;

    const DWORD self = GetCurrentThreadId();
    if (++entries_ != 1)
    {
        if (owner_ == self)
        {
            ++recursion_;
            return;
        }
        while (!handover_.Wait(kWaitSlice))
            continue;
    }
    owner_ = self;
    recursion_ = 1;
}

void CSLock::Leave()
{
    if (--recursion_ > 0)
    {
        --entries_;
        return;
    }

    owner_ = 0;
    if (--entries_ > 0)
        handover_.Set();
}

void CSharedReadLock::lock()
{
    gate_.Enter();
    const std::scoped_lock guard(readers_mutex_);
    readers_gone_.Wait(readers_mutex_, [this] { return readers_ == 0; });
}

void CSharedReadLock::unlock()
{
    gate_.Leave();
}

void CSharedReadLock::lock_shared()
{
    const std::scoped_lock pass_gate(gate_);
    const std::scoped_lock guard(readers_mutex_);
    ++readers_;
}

void CSharedReadLock::unlock_shared()
{
    const std::scoped_lock guard(readers_mutex_);
    if (--readers_ == 0)
        readers_gone_.NotifyAll();
}

} // namespace qel
