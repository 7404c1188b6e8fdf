#include "app/run_history.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "support/files.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

struct RunHistory : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
        path = *GetLauncherDataFolder() + L"\\history.dat";
    }

    static bool Launch(uint64_t time, uint32_t game_code = 7, uint32_t serial_number = 1)
    {
        const DWORD tick = GetTickCount();
        EXPECT_TRUE(WaitUntil([&] { return GetTickCount() != tick; }));
        CExecutePattern history;
        history.Record(game_code, time, serial_number);
        return history.IsRepeatedExecution();
    }

    std::wstring path;
};

TEST_F(RunHistory, FiveLaunchesOfOneGameInThreeMinutesAreAPattern)
{
    // The first is too long ago, and the fourth is the third, reported twice.
    for (const uint64_t time : {0, 200'000, 210'000, 214'999, 220'000, 230'000})
        EXPECT_FALSE(Launch(time)) << time;
    EXPECT_TRUE(Launch(240'000));
    EXPECT_FALSE(Exists(path));

    for (uint32_t count = 0; count < 6; ++count)
        EXPECT_FALSE(Launch(count * 10'000, 7, count % 2));
}

TEST_F(RunHistory, AFileThatIsNoHistoryIsReplaced)
{
    for (const size_t size : {30, 120})
    {
        Put(path, Noise(size));
        Launch(0x0102);
        const std::string record = Contents(path);
        ASSERT_EQ(record.size(), 20u);
        EXPECT_EQ(record.substr(0, 8) + record.substr(12), std::string("\2\1\0\0\0\0\0\0\7\0\0\0\1\0\0\0", 16));
    }
}

} // namespace
} // namespace qel::test
