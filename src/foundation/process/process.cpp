#include "foundation/process/process.h"

#include "foundation/base/event.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"

#include <cstring>
#include <tlhelp32.h>

namespace qel {
namespace {

constexpr Milliseconds kTerminationTime = 1s;

} // namespace

/// From the wide records: the narrow ones give "?" for what the ANSI code page can't hold.
std::vector<RunningProcess> ListProcesses()
{
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W record{};
    record.dwSize = sizeof(record);

    std::vector<RunningProcess> processes;
    for (bool found = Process32FirstW(snapshot.Get(), &record); found; found = Process32NextW(snapshot.Get(), &record))
        processes.push_back({record.th32ProcessID, GetFileName(record.szExeFile)});
    return processes;
}

DWORD FindProcessIdByName(std::wstring_view name)
{
    for (const RunningProcess& process : ListProcesses())
    {
        if (EqualsNoCase(process.name, name))
            return process.id;
    }
    return 0;
}

std::wstring GetProcessImagePath(DWORD process_id)
{
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    const auto fill = [&](wchar_t* buffer, DWORD size) -> DWORD {
        const DWORD capacity = size;
        if (QueryFullProcessImageNameW(process.Get(), 0, buffer, &size))
            return size;
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? capacity : 0;
    };
    return ReadSystemText(fill).value_or(std::wstring());
}

bool KillProcessesByName(std::wstring_view name)
{
    for (const RunningProcess& process : ListProcesses())
    {
        if (EqualsNoCase(process.name, name) && TerminateProcessById(process.id))
            return true;
    }
    return false;
}

bool TerminateProcessById(DWORD process_id)
{
    const UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process_id));
    if (!process)
        return false;

    TerminateProcess(process.Get(), 0);
    WaitForAny({process.Get()}, kTerminationTime);
    return true;
}

bool EnableDebugPrivilege()
{
    UniqueHandle token;
    TOKEN_PRIVILEGES privileges{1, {{{}, SE_PRIVILEGE_ENABLED}}};
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put()) ||
        !LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid))
        return false;

    // The call also succeeds for a token without the privilege; only the last error tells.
    return AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           GetLastError() == ERROR_SUCCESS;
}

bool IsWindowsProgram(const std::wstring& path)
{
    // Windows hands any other name, whatever the file holds, to the command interpreter or a program of its choice.
    if (!EndsWithNoCase(path, L".exe"))
        return false;

    File file = File::Open(path, File::Mode::Read);
    uint8_t bytes[sizeof(IMAGE_DOS_HEADER)] = {};
    if (!file || !file.ReadExactly(bytes))
        return false;

    IMAGE_DOS_HEADER header{};
    std::memcpy(&header, bytes, sizeof(header));
    uint8_t signature[sizeof(DWORD)] = {};
    if (header.e_magic != IMAGE_DOS_SIGNATURE || !file.ReadAt(static_cast<uint32_t>(header.e_lfanew), signature))
        return false;

    DWORD found = 0;
    std::memcpy(&found, signature, sizeof(found));
    return found == IMAGE_NT_SIGNATURE;
}

UniqueHandle StartProcess(const std::wstring& program, std::wstring command_line, const std::wstring& folder)
{
    const auto unless_empty = [](const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); };
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(unless_empty(program), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, unless_empty(folder), &startup,
                        &started))
        return {};

    const UniqueHandle main_thread(started.hThread);
    return UniqueHandle(started.hProcess);
}

} // namespace qel
