#pragma once

#include "foundation/base/lock.h"

#include <shared_mutex>

namespace qel {

/// A lock that its owner may enter again, and must leave as often. It spins briefly before it blocks.
/// Hold it through `std::scoped_lock`. Where nothing re-enters, `Mutex` is enough.
class CSLock
{
public:
    CSLock() { InitializeCriticalSectionAndSpinCount(&section_, kSpinCount); }
    CSLock(const CSLock&) = delete;
    CSLock& operator=(const CSLock&) = delete;
    ~CSLock() { DeleteCriticalSection(&section_); }

    void Enter() { EnterCriticalSection(&section_); }
    [[nodiscard]] bool TryEnter() { return TryEnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    // The system doesn't spin on a single processor.
    static constexpr DWORD kSpinCount = 4000;

    CRITICAL_SECTION section_;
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
