/*
 * Exercises two locks by contending for them from several threads: CSLock, which its owner may
 * enter again, and CSharedReadLock, which lets readers in together. Whether a CSLock is free is
 * asked from a second thread, since the owner's own try succeeds even while it holds the lock. The
 * contention tests give up the processor in the middle of a read or an update, so that a lock that
 * failed to exclude would soon show. Results are checked after the threads have been joined.
 */
#include "foundation/base/recursive_lock.h"

#include "foundation/base/scope_exit.h"
#include "foundation/base/thread.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

bool AnotherThreadCanEnter(CSLock& lock)
{
    bool entered = false;
    Thread other;
    EXPECT_TRUE(other.Start([&] {
        entered = lock.TryEnter();
        // The thread that entered has to leave as well, since the caller can't leave on its
        // behalf.
        if (entered)
            lock.Leave();
    }));
    other.Join();
    return entered;
}

TEST(RecursiveLock, IsFreeOnlyAfterTheLastLeave)
{
    CSLock lock;
    lock.Enter();
    // The second entry makes two, so one Leave keeps the others out and the next one frees the
    // lock.
    ASSERT_TRUE(lock.TryEnter());
    lock.Leave();
    EXPECT_FALSE(AnotherThreadCanEnter(lock));
    lock.Leave();
    EXPECT_TRUE(AnotherThreadCanEnter(lock));
}

TEST(RecursiveLock, ATryOutlastsAShortHold)
{
    // The owner leaves a moment after the other thread has begun its try, which spins until the lock is free. The two
    // run on different processors, so that the owner can leave while the other one spins.
    constexpr int kTrials = 20;
    constexpr int kMomentInPauses = 100;
    // One bit per processor: on processor 3 the mask is 8.
    const DWORD_PTR owner_processor = DWORD_PTR{1} << GetCurrentProcessorNumber();
    DWORD_PTR process_processors = 0;
    DWORD_PTR system_processors = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process_processors, &system_processors));
    if ((process_processors & ~owner_processor) == 0)
        GTEST_SKIP() << "one processor";
    // The call returns the previous mask, which the guard puts back even when an ASSERT ends the
    // test early.
    const DWORD_PTR owner_affinity = SetThreadAffinityMask(GetCurrentThread(), owner_processor);
    const ScopeExit restore([&] { SetThreadAffinityMask(GetCurrentThread(), owner_affinity); });

    CSLock lock;
    // No atomic is needed: it is raised only under the lock and read after the last Join.
    int entered = 0;
    for (int trial = 0; trial < kTrials; ++trial)
    {
        lock.Enter();
        std::atomic<bool> trying = false;
        Thread other;
        ASSERT_TRUE(other.Start([&] {
            SetThreadAffinityMask(GetCurrentThread(), process_processors & ~owner_processor);
            trying = true;
            if (lock.TryEnter())
            {
                ++entered;
                lock.Leave();
            }
        }));
        // Counting the pauses from here keeps the time the thread takes to start out of the hold.
        while (!trying)
            continue;
        for (int pause = 0; pause < kMomentInPauses; ++pause)
            YieldProcessor();
        lock.Leave();
        other.Join();
    }
    // One success in 20 is enough, because the scheduler may hold up either thread during a trial.
    EXPECT_GT(entered, 0);
}

TEST(RecursiveLock, LetsOneThreadInAtATime)
{
    constexpr int kRounds = 2000;
    CSLock lock;
    int total = 0;
    const auto work = [&] {
        for (int round = 0; round < kRounds; ++round)
        {
            const std::scoped_lock outer(lock);
            const std::scoped_lock inner(lock);
            const int seen = total;
            // Yielding between the read and the write invites lost updates: without exclusion,
            // others would add to `total` meanwhile and `seen + 1` would wipe that out. With it, 4
            // threads of 2000 rounds give 8000.
            if (round % 64 == 0)
                SwitchToThread();
            total = seen + 1;
        }
    };

    std::array<Thread, 4> threads;
    for (Thread& thread : threads)
        ASSERT_TRUE(thread.Start(work));
    for (Thread& thread : threads)
        thread.Join();
    EXPECT_EQ(total, kRounds * static_cast<int>(threads.size()));
    EXPECT_TRUE(AnotherThreadCanEnter(lock));
}

TEST(SharedReadLock, LetsReadersInTogether)
{
    CSharedReadLock lock;
    Thread other;
    // Declared after `other`, so it is released before `other` is destroyed.
    const std::shared_lock reading(lock);
    ASSERT_TRUE(other.Start([&] { const std::shared_lock also_reading(lock); }));
    EXPECT_TRUE(other.Wait(kPatience));
}

TEST(SharedReadLock, ReadersNeverSeeAWriteInProgress)
{
    constexpr int kRounds = 300;
    CSharedReadLock lock;
    std::atomic<int> value = 0;
    std::atomic<int> torn = 0;
    const auto work = [&] {
        for (int round = 0; round < kRounds; ++round)
        {
            {
                // The block ends this read before the write lock is asked for. Two threads that
                // kept reading while waiting to write would wait for each other.
                const std::shared_lock reading(lock);
                const int seen = value;
                SwitchToThread();
                // A writer leaves `value` odd between its two increments, so a reader must see an
                // even number that is the same after the yield.
                torn += seen % 2 != 0 || seen != value;
            }
            const std::scoped_lock writing(lock);
            ++value;
            SwitchToThread();
            // The writer also reads under its own write lock; a lock that refused this would hang
            // the thread here.
            const std::shared_lock reading_inside(lock);
            ++value;
        }
    };

    std::array<Thread, 4> threads;
    for (Thread& thread : threads)
        ASSERT_TRUE(thread.Start(work));
    for (Thread& thread : threads)
        thread.Join();
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace qel::test
