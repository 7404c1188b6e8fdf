#include "foundation/base/recursive_lock.h"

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
    ASSERT_TRUE(lock.TryEnter());
    lock.Leave();
    EXPECT_FALSE(AnotherThreadCanEnter(lock));
    lock.Leave();
    EXPECT_TRUE(AnotherThreadCanEnter(lock));
}

TEST(SharedReadLock, LetsReadersInTogether)
{
    CSharedReadLock lock;
    Thread other;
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
                const std::shared_lock reading(lock);
                const int seen = value;
                SwitchToThread();
                torn += seen % 2 != 0 || seen != value;
            }
            const std::scoped_lock writing(lock);
            ++value;
            SwitchToThread();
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
