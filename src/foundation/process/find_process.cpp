#include "foundation/process/find_process.h"

#include "foundation/base/immortal.h"
#include "foundation/base/unique.h"
#include "foundation/process/open_files.h"
#include "foundation/process/process.h"
#include "foundation/system/machine.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"

#include <algorithm>
#include <psapi.h>

namespace qel {
namespace {

constexpr size_t kMaxModules = 1024;
constexpr size_t kMaxTitleLength = 1023;

// Where the drive letters themselves live in the system's tree of names.
constexpr std::wstring_view kDriveDirectory = L"\\??\\";

std::vector<HWND> ListWindowsOf(DWORD process_id)
{
    std::vector<HWND> windows;
    const WNDENUMPROC collect = [](HWND window, LPARAM list) CALLBACK {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    };
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));

    std::erase_if(windows, [process_id](HWND window) {
        DWORD owner = 0;
        return !GetWindowThreadProcessId(window, &owner) || owner != process_id;
    });
    return windows;
}

/// Of the last of its visible main windows that has one.
std::wstring GetWindowTitle(DWORD process_id)
{
    std::wstring title;
    for (const HWND window : ListWindowsOf(process_id))
    {
        // This call sends no message, so it can't hang on a window of our own whose thread is waiting for us.
        wchar_t text[kMaxTitleLength + 1];
        if (!GetParent(window) && IsWindowVisible(window) && InternalGetWindowText(window, text, ARRAYSIZE(text)) > 0)
            title = text;
    }
    return title;
}

bool ProcessHasModule(DWORD process_id, std::wstring_view path)
{
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process_id));
    HMODULE modules[kMaxModules];
    DWORD size = 0;
    if (!process || !EnumProcessModulesEx(process.Get(), modules, sizeof(modules), &size, LIST_MODULES_ALL))
        return false;

    // One character more than `path` is enough to tell a longer name from it.
    std::wstring name(path.size() + 2, L'\0');
    return std::any_of(modules, modules + std::min<size_t>(size / sizeof(HMODULE), kMaxModules), [&](HMODULE module) {
        const DWORD length = GetModuleFileNameExW(process.Get(), module, name.data(), static_cast<DWORD>(name.size()));
        return length > 0 && EqualsNoCase({name.data(), length}, path);
    });
}

} // namespace

CFindProcess& CFindProcess::GetInstance()
{
    static Immortal<CFindProcess> finder;
    return *finder;
}

CFindProcess::CFindProcess()
{
    EnableDebugPrivilege();
}

std::vector<CFindProcess::ProcessEntry> CFindProcess::FindProcessesUsingPath(const std::wstring& path) const
{
    const std::vector<RunningProcess> processes = ListProcesses();
    std::vector<ProcessEntry> users;
    for (const RunningProcess& process : processes)
    {
        if (ProcessHasModule(process.id, path))
            users.push_back({process.id, process.name, GetWindowTitle(process.id)});
    }

    const std::wstring file_name = GetFileName(path);
    for (const OpenFileHandle& file : ListOpenFiles())
    {
        // The first test is only there to spare nearly every handle the slow second one.
        if (!EndsWithNoCase(file.device_path, file_name) ||
            !EqualsNoCase(DevicePathToDrivePath(file.device_path), path))
            continue;

        const auto process = std::ranges::find(processes, file.process_id, &RunningProcess::id);
        if (process != processes.end() && std::ranges::count(users, process->name, &ProcessEntry::path) == 0)
            users.push_back({process->id, process->name, GetWindowTitle(process->id)});
    }
    return users;
}

std::vector<CFindProcess::ProcessEntry> CFindProcess::FindProcessesInFolder(std::wstring_view folder) const
{
    // Every path begins with the empty text.
    if (folder.empty())
        return {};

    std::vector<ProcessEntry> found;
    for (const RunningProcess& process : ListProcesses())
    {
        if (std::wstring path = GetProcessImagePath(process.id); StartsWithNoCase(path, folder))
            found.push_back({process.id, std::move(path), GetWindowTitle(process.id)});
    }
    return found;
}

bool CFindProcess::HasWindow(DWORD process_id)
{
    return !ListWindowsOf(process_id).empty();
}

std::wstring DevicePathToDrivePath(std::wstring_view path)
{
    for (const Drive& drive : Machine::Current().GetDrives())
    {
        const std::wstring name{drive.letter, L':'};
        wchar_t device[MAX_PATH];
        if (!QueryDosDeviceW(name.c_str(), device, ARRAYSIZE(device)))
            continue;

        // "\Device\HarddiskVolume1" must not claim the paths of "\Device\HarddiskVolume10".
        for (const std::wstring& prefix : {std::wstring(device), std::wstring(kDriveDirectory) + name})
        {
            if (EqualsNoCase(path, prefix) || StartsWithNoCase(path, prefix + L'\\'))
                return name + std::wstring(path.substr(prefix.size()));
        }
    }
    return std::wstring(path);
}

} // namespace qel
