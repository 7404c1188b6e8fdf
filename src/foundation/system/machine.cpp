#include "foundation/system/machine.h"

#include "foundation/base/immortal.h"
#include "foundation/base/module.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"

#include <atomic>
#include <shlobj.h>

namespace qel {
namespace {

constinit std::atomic<Machine*> current_machine = nullptr;

const wchar_t* NullIfEmpty(const std::wstring& text)
{
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

Machine& Machine::Current()
{
    static Immortal<Machine> real_machine;
    Machine* machine = current_machine;
    return machine ? *machine : *real_machine;
}

void Machine::SetCurrent(Machine* machine)
{
    current_machine = machine;
}

bool Machine::IsAdministrator()
{
    return IsUserAnAdmin();
}

OsVersion Machine::GetOsVersion()
{
    // `GetVersionExW` answers with whatever the host's manifest admits to knowing.
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    const auto get_version = FindExport<RtlGetVersion>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");

    OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = sizeof(record);
    if (!get_version || get_version(&record) != 0)
        return {};
    return {record.dwMajorVersion,    record.dwMinorVersion,    record.dwBuildNumber,
            record.wServicePackMajor, record.wServicePackMinor, record.dwPlatformId};
}

bool Machine::IsNativeX64()
{
    SYSTEM_INFO system;
    GetNativeSystemInfo(&system);
    return system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool Machine::IsWow64()
{
    BOOL is_wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &is_wow64) && is_wow64;
}

std::vector<Drive> Machine::GetDrives()
{
    const DWORD present = GetLogicalDrives();
    std::vector<Drive> drives;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter)
    {
        if (present >> (letter - L'A') & 1)
            drives.push_back({letter, GetDriveTypeW(Format(L"%c:\\", letter).c_str())});
    }
    return drives;
}

std::optional<DiskSpace> Machine::GetDiskSpace(const std::wstring& folder)
{
    // A share is only recognised with its trailing backslash.
    ULARGE_INTEGER available, total, free;
    if (!GetDiskFreeSpaceExW(WithTrailingBackslash(folder).c_str(), &available, &total, &free))
        return std::nullopt;
    return DiskSpace{available.QuadPart, free.QuadPart, total.QuadPart};
}

std::optional<UniqueHandle> Machine::ShellExecute(const ShellRequest& request)
{
    SHELLEXECUTEINFOW record{};
    record.cbSize = sizeof(record);
    record.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    record.hwnd = request.owner;
    record.lpVerb = request.verb.c_str();
    record.lpFile = request.file.c_str();
    record.lpParameters = NullIfEmpty(request.parameters);
    record.lpDirectory = NullIfEmpty(request.folder);
    record.nShow = request.show;
    if (!ShellExecuteExW(&record))
        return std::nullopt;
    return UniqueHandle(record.hProcess);
}

} // namespace qel
