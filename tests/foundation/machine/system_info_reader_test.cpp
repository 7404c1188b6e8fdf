#include "foundation/machine/system_info_reader.h"

#include "foundation/base/bytes.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(SystemInfoReader, WithoutASourceEverythingIsEmpty)
{
    const SystemInfoReader reader;
    EXPECT_EQ(reader.GetOsName() + reader.GetProcessorName() + reader.GetMemoryText(), L"");
    EXPECT_TRUE(reader.GetDisplayDevices().descriptions.empty());
    EXPECT_TRUE(reader.GetSoundDevices().empty());
}

TEST(SystemInfoReader, WmiKnowsAllButDirectX)
{
    MEMORYSTATUSEX memory{sizeof(memory)};
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    SystemInfoReader reader;
    ASSERT_TRUE(reader.OpenWmi());
    ASSERT_TRUE(reader.OpenWmi()) << "security can be set only once in a process";

    EXPECT_NE(reader.GetOsName().find(L"Windows"), std::wstring::npos);
    EXPECT_TRUE(reader.GetOsName().ends_with(L"-bit"));
    EXPECT_NE(reader.GetProcessorName(), L"");
    EXPECT_EQ(reader.GetMemoryText(), std::to_wstring(memory.ullTotalPhys / kMiB) + L"MB RAM");
    EXPECT_FALSE(reader.GetDisplayDevices().descriptions.empty());
    EXPECT_EQ(reader.GetDxVersionText(), L"FAILED TO GET DX VERSION");
    EXPECT_EQ(reader.GetDirectXMajorVersion(), 0);
}

TEST(SystemInfoReader, DxDiagGivesTheVersionAndAlignedDisplayLists)
{
    SystemInfoReader reader;
    ASSERT_TRUE(reader.OpenDxDiag());
    EXPECT_NE(reader.GetDxVersionText().find(L"DirectX"), std::wstring::npos);

    const DisplayDevices displays = reader.GetDisplayDevices();
    EXPECT_FALSE(displays.descriptions.empty());
    EXPECT_EQ(displays.driver_names.size(), displays.descriptions.size());
    EXPECT_EQ(displays.driver_versions.size(), displays.descriptions.size());
}

TEST(SystemInfoReader, TheDirectXVersionIsTheSecondWord)
{
    EXPECT_EQ(ParseDirectXMajorVersion(L"DirectX 12"), 12);
    EXPECT_EQ(ParseDirectXMajorVersion(L"DirectX 9.0c (4.09.0000.0904)"), 9);
    EXPECT_EQ(ParseDirectXMajorVersion(L"12"), 0);
}

} // namespace
} // namespace qel::test
