#include "login/services/launcher_config.h"

#include "foundation/serial/stream_file.h"
#include "login/login_rig.h"
#include "support/files.h"

namespace qel::test {
namespace {

const std::wstring kPath = L"C:\\ProgramData\\Zorun\\QEL\\Config.cfg";

TEST(LauncherConfig, OlderFilesKeepDefaultsAndShortOnesReadZero)
{
    LoadTexts();
    const struct
    {
        uint32_t version;
        Bytes rest;
        LauncherConfig expected;
    } cases[] = {
        {100, {5, 0, 0, 0}, {.first_flag = 5, .second_flag = 0}},
        {101, {0, 1, 0, 0}, {.show_registered_pc_notice = 0}},
        {102, {0, 1, 7}, {.show_registered_pc_notice = 7, .show_vopass_complete_notice = 0}},
        {104, {0, 1, 1, 1, 2, 1, 0, 0, 99}, {.extra_value = 258}},
    };
    for (const auto& [version, rest, expected] : cases)
    {
        COSmartStream stream;
        stream.WriteU32(version);
        for (const uint8_t byte : rest)
            stream.WriteU8(byte);
        ASSERT_TRUE(stream.Encode({}) && SaveSmartStreamFile(*GetLauncherConfigPath(), stream));
        EXPECT_EQ(LoadLauncherConfig(), expected) << version;
    }
}

TEST(LauncherConfig, SavesTwelvePlainBytesAndRefusesThemDamaged)
{
    LoadTexts();
    EXPECT_FALSE(LoadLauncherConfig());

    const LauncherConfig config{3, 4, 1, 2, 0x08070605};
    ASSERT_TRUE(SaveLauncherConfig(config));
    EXPECT_EQ(LoadLauncherConfig(), config);

    std::string file = Contents(kPath);
    EXPECT_EQ(file.substr(24), std::string("\x67\0\0\0\1\2\3\4\5\6\7\x08", 12));
    file.back() ^= 1;
    Put(kPath, file);
    EXPECT_FALSE(LoadLauncherConfig());
}

} // namespace
} // namespace qel::test
