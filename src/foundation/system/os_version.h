#pragma once

#include <cstdint>
#include <string>

namespace qel {

/// The release that the machine reports, by its major and minor version. "Xp family" is 5.x: 2000, XP and Server 2003.
/// Windows 11 is told from 10 by its build.
bool IsWindowsXpFamily();
bool IsWindowsVista();
bool IsWindowsVistaOrLater();
bool IsWindows7();
bool IsWindows7OrLater();
bool IsWindows8OrLater();
bool IsWindows11OrLater();

/// Whether Windows itself is x64, whichever build of ours is running.
bool IsNativeX64();

/// Whether this is a 32-bit process on 64-bit Windows.
bool IsWow64();

/// Major, minor, service-pack major and service-pack minor as a version number. Windows 11 counts as 11.0.
uint64_t GetOsVersionKey();

enum class OsNameDetail
{
    NameOnly, ///< "Windows 7"
    Full,     ///< "Windows 7 64bit Service Pack 1"
};

std::wstring GetOsDisplayName(OsNameDetail detail);

} // namespace qel
