#include "foundation/system/os_version.h"

#include "foundation/system/machine.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"

namespace qel {
namespace {

struct Release
{
    uint32_t major;
    uint32_t minor;

    auto operator<=>(const Release&) const = default;
};

constexpr uint32_t kNt3Major = 3;
constexpr Release kWindowsNt4{4, 0};
constexpr Release kWindows2000{5, 0};
constexpr Release kWindowsVista{6, 0};
constexpr Release kWindows7{6, 1};
constexpr Release kWindows8{6, 2};
constexpr Release kWindows10{10, 0};

// Windows 11 calls itself 10.0, and differs only by its build.
constexpr Release kWindows11{11, 0};
constexpr uint32_t kFirstWindows11Build = 22000;

constexpr std::pair<Release, const wchar_t*> kReleaseNames[] = {
    {kWindowsNt4, L"Windows NT 4.0"},  {{4, 10}, L"Windows 98"},    {{4, 90}, L"Windows Me"},
    {kWindows2000, L"Windows 2000"},   {{5, 1}, L"Windows XP"},     {{5, 2}, L"Windows Server 2003 family"},
    {kWindowsVista, L"Windows Vista"}, {kWindows7, L"Windows 7"},   {kWindows8, L"Windows 8"},
    {{6, 3}, L"Windows 8.1"},          {kWindows10, L"Windows 10"}, {kWindows11, L"Windows 11"},
};

Release ReleaseOf(const OsVersion& version)
{
    const Release release{version.major, version.minor};
    return release == kWindows10 && version.build >= kFirstWindows11Build ? kWindows11 : release;
}

Release CurrentRelease()
{
    return ReleaseOf(Machine::Current().GetOsVersion());
}

std::wstring NameOf(const OsVersion& version)
{
    const Release release = ReleaseOf(version);
    if (release.major == kNt3Major)
        return L"Windows NT 3.51";
    if (release == kWindowsNt4 && version.platform_id != VER_PLATFORM_WIN32_NT)
        return L"Windows 95";

    for (const auto& [known, name] : kReleaseNames)
    {
        if (known == release)
            return name;
    }
    return Format(L"Windows %d.%d.%d", version.major, version.minor, version.build);
}

} // namespace

bool IsWindowsXpFamily()
{
    return CurrentRelease().major == kWindows2000.major;
}

bool IsWindowsVista()
{
    return CurrentRelease() == kWindowsVista;
}

bool IsWindowsVistaOrLater()
{
    return CurrentRelease() >= kWindowsVista;
}

bool IsWindows7()
{
    return CurrentRelease() == kWindows7;
}

bool IsWindows7OrLater()
{
    return CurrentRelease() >= kWindows7;
}

bool IsWindows8OrLater()
{
    return CurrentRelease() >= kWindows8;
}

bool IsWindows11OrLater()
{
    return CurrentRelease() >= kWindows11;
}

bool IsNativeX64()
{
    return Machine::Current().IsNativeX64();
}

bool IsWow64()
{
    return Machine::Current().IsWow64();
}

uint64_t GetOsVersionKey()
{
    const OsVersion version = Machine::Current().GetOsVersion();
    const Release release = ReleaseOf(version);
    return MakeVersionNumber(release.major, release.minor, version.service_pack_major, version.service_pack_minor);
}

std::wstring GetOsDisplayName(OsNameDetail detail)
{
    const OsVersion version = Machine::Current().GetOsVersion();
    std::wstring name = NameOf(version);
    if (detail == OsNameDetail::NameOnly)
        return name;

    if (IsNativeX64())
        name += L" 64bit";
    if (version.service_pack_major != 0)
        name += Format(L" Service Pack %u", version.service_pack_major);
    return name;
}

} // namespace qel
