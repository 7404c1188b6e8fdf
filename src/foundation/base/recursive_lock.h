#pragma once

#include "foundation/base/lock.h"

#include <atomic>
#include <shared_mutex>

namespace qel {

/// A lock that its owner may enter again, and must leave as often. A try spins a while on the count of entries before
/// it gives up, and `Enter` blocks on an event after a failed try. Hold it through `std::scoped_lock`. Where nothing
/// re-enters, `Mutex` is enough.
class CSLock
{
public:
    CSLock();
    CSLock(const CSLock&) = delete;
    CSLock& operator=(const CSLock&) = delete;
    ~CSLock() = default;

    void Enter();
    [[nodiscard]] bool TryEnter();
    void Leave();

    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    // Spinning only helps where the owner runs beside the one who waits.
    static uint32_t SpinCount();

    /// Signalled once for each waiter that a leave lets in.
    const Event handover_{Event::Kind::AutoReset};
    const uint32_t spin_count_ = SpinCount();

    /// Holders, entries again and waiters together: 0 when the lock is free.
    std::atomic<int32_t> entries_ = 0;
    std::atomic<DWORD> owner_ = 0;
    uint32_t recursion_ = 0; ///< Only the owner touches it.
};

/// Many readers (`std::shared_lock`) or one writer (`std::scoped_lock`). Readers that arrive while a writer waits queue
/// behind it. A writer may enter again, to write or to read; a reader must not.
class CSharedReadLock
{
public:
    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

private:
    /// Held by a writer throughout, and by a reader only on the way in.
    CSLock gate_;

    Mutex readers_mutex_;
    Condition readers_gone_;
    size_t readers_ = 0;
};

} // namespace qel
