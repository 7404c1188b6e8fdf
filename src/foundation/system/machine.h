#pragma once

#include "foundation/base/unique.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {

/// All zero when Windows won't tell.
struct OsVersion
{
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint16_t service_pack_major = 0;
    uint16_t service_pack_minor = 0;
    uint32_t platform_id = 0;
};

struct Drive
{
    wchar_t letter = 0;
    UINT type = DRIVE_UNKNOWN;
};

struct DiskSpace
{
    uint64_t available = 0; ///< To this user, within any quota.
    uint64_t free = 0;
    uint64_t total = 0;
};

/// Something for the shell to open or start. The shell shows no error of its own.
struct ShellRequest
{
    std::wstring verb = L"open";
    std::wstring file{};
    std::wstring parameters{};
    std::wstring folder{};
    int show = SW_SHOWNORMAL;
    HWND owner = nullptr;
};

/// The one door to the facts that differ between players' machines, and to the shell. This class asks Windows; a class
/// derived from it can stand for any other machine. Most callers want the plain functions in os_version.h, drives.h
/// and process/shell.h, which all come through here.
class Machine
{
public:
    static Machine& Current();

    /// Makes `machine` the current one until the next call; null goes back to the real one.
    static void SetCurrent(Machine* machine);

    virtual ~Machine() = default;

    virtual bool IsAdministrator();

    /// The true version, whatever compatibility mode the process runs in.
    virtual OsVersion GetOsVersion();
    virtual bool IsNativeX64();
    virtual bool IsWow64();

    /// In the order of their letters.
    virtual std::vector<Drive> GetDrives();
    virtual std::optional<DiskSpace> GetDiskSpace(const std::wstring& folder);

    /// Empty, with the last error set, when the shell fails. The handle is that of the process started, if one was.
    virtual std::optional<UniqueHandle> ShellExecute(const ShellRequest& request);
};

/// Whether the process has an administrator's rights now: under User Account Control, only once elevated.
inline bool IsAdministrator()
{
    return Machine::Current().IsAdministrator();
}

} // namespace qel
