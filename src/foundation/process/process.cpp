#include "foundation/process/process.h"

#include "foundation/base/event.h"
#include "foundation/files/file.h"
#include "foundation/files/final_path.h"
#include "foundation/text/path.h"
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

namespace {

/// Whether the file holds a PE image.
bool HoldsPeImage(File& file)
{
    uint8_t bytes[sizeof(IMAGE_DOS_HEADER)] = {};
    if (!file || !file.ReadAt(0, bytes))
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

} // namespace

ProgramFile::ProgramFile(File file, std::wstring path, FileIdentity identity)
    : file_(std::move(file)), path_(std::move(path)), identity_(identity)
{
}

std::optional<ProgramFile> ProgramFile::Open(const std::wstring& path)
{
    File file = File::Open(path, File::Mode::Read);
    if (!file)
        return std::nullopt;

    const std::optional<std::wstring> final_path = GetFinalPath(file.Handle());
    const std::optional<FileIdentity> identity = IdentifyOpenFile(file.Handle());
    if (!final_path || !identity)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return ProgramFile(std::move(file), *final_path, *identity);
}

bool ProgramFile::IsWindowsProgram()
{
    // Windows hands any other name, whatever the file holds, to the command interpreter or a program of its choice.
    return EndsWithNoCase(path_, L".exe") && HoldsPeImage(file_);
}

UniqueHandle StartProgramFile(const ProgramFile& program, std::wstring command_line, const std::wstring& folder)
{
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.Path().c_str(), command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started))
        return {};

    UniqueHandle process(started.hProcess);
    const UniqueHandle main_thread(started.hThread);
    if (IdentifyFile(GetProcessImagePath(started.dwProcessId)) != program.identity_)
    {
        TerminateProcess(process.Get(), ERROR_FILE_INVALID);
        SetLastError(ERROR_FILE_INVALID);
        return {};
    }
    ResumeThread(main_thread.Get());
    return process;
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
