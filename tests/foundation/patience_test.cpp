#include "support/wait.h"

namespace qel::test {
namespace {

TEST(Patience, OnceAWaitHasGivenUpTheCaseWaitsOnlyAWhileMore)
{
    const auto never = [] { return false; };
    EXPECT_FALSE(WaitUntil(never, 10ms));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitUntil(never));
    EXPECT_FALSE(WaitUntil(never));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPatience / 2);
    EXPECT_TRUE(WaitUntil([] { return true; }));
}

} // namespace
} // namespace qel::test
