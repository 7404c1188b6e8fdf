#include "foundation/machine/drives.h"
#include "foundation/machine/network_identity.h"
#include "foundation/registry/registry.h"
#include "foundation/system/os_version.h"
#include "foundation/text/numbers.h"
#include "support/fake_machine.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::ElementsAre;

TEST(OsVersion, IsNamedKeyedAndRanked)
{
    const struct
    {
        OsVersion version;
        const wchar_t* name;
        const wchar_t* key;
        int rank; ///< How many of Vista, 7, 8 and 11 it has reached.
    } cases[] = {
        {{}, L"Windows 0.0.0", L"0", 0},
        {{4, 0, 950, 0, 0, VER_PLATFORM_WIN32_WINDOWS}, L"Windows 95", L"4", 0},
        {{4, 0, 1381, 6, 0, VER_PLATFORM_WIN32_NT}, L"Windows NT 4.0", L"4.0.6", 0},
        {{5, 1, 2600, 3}, L"Windows XP", L"5.1.3", 0},
        {{6, 0, 6002, 2}, L"Windows Vista", L"6.0.2", 1},
        {{6, 1, 7601, 1}, L"Windows 7", L"6.1.1", 2},
        {{6, 3, 9600}, L"Windows 8.1", L"6.3", 3},
        {{6, 4, 9841}, L"Windows 6.4.9841", L"6.4", 3},
        {{10, 0, 21999}, L"Windows 10", L"10", 3},
        {{10, 0, 22000}, L"Windows 11", L"11", 4},
    };
    FakeMachine machine;
    for (const auto& [version, name, key, rank] : cases)
    {
        machine.version = version;
        EXPECT_EQ(GetOsDisplayName(OsNameDetail::NameOnly), name);
        EXPECT_EQ(GetOsVersionKey(), ParseVersionNumber(key)) << name;
        EXPECT_EQ(IsWindowsVistaOrLater() + IsWindows7OrLater() + IsWindows8OrLater() + IsWindows11OrLater(), rank)
            << name;
    }

    machine.version = OsVersion{6, 1, 7601, 1};
    machine.native_x64 = true;
    EXPECT_EQ(GetOsDisplayName(OsNameDetail::Full), L"Windows 7 64bit Service Pack 1");
}

TEST(Drives, OnlyFixedOnesCount)
{
    FakeMachine machine;
    machine.drives = {{L'A', DRIVE_REMOVABLE}, {L'C', DRIVE_FIXED}, {L'D', DRIVE_CDROM}, {L'E', DRIVE_FIXED}};
    EXPECT_THAT(GetFixedDrives(), ElementsAre(L"C:", L"E:"));
    EXPECT_THAT(GetFixedDriveRoots(), ElementsAre(L"C:\\", L"E:\\"));
}

TEST(RealMachine, Answers)
{
    EXPECT_EQ(GetOsDisplayName(OsNameDetail::NameOnly), L"Windows 10");
    EXPECT_THAT(GetFixedDrives(), testing::Contains(L"C:"));
    EXPECT_GT(QueryFreeDiskSpace(L"C:"), 0u);
    EXPECT_GT(GetFreeDiskSpace(), 0u);
    EXPECT_EQ(QueryFreeDiskSpace(L"Q:"), std::nullopt);
    EXPECT_NE(GetSystemVolumeSerial(), 0u);
    EXPECT_NE(GetInternetExplorerVersion(), L"");
    EXPECT_NE(GetComputerNameText(), L"");
}

TEST(MacLookup, ResolvesNamesWithoutTheCallersWinsock)
{
    EXPECT_EQ(GetBestInterfaceMacAddress(L"").failure, MacLookupFailure::MissingHost);

    // Which adapter serves, if any, depends on the machine; name and address must agree on it.
    const MacLookup by_name = GetBestInterfaceMacAddress(L"localhost");
    const MacLookup by_address = GetBestInterfaceMacAddress(L"127.0.0.1");
    EXPECT_NE(by_name.failure, MacLookupFailure::HostNotResolved);
    EXPECT_EQ(by_name.failure, by_address.failure);
    EXPECT_EQ(by_name.address, by_address.address);
}

} // namespace
} // namespace qel::test
