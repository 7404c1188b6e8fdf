#include "foundation/process/parent_process.h"

#include "foundation/base/unique.h"

#include <tlhelp32.h>

namespace qel {

namespace {

/// 0 when it can't be found.
DWORD GetParentProcessId()
{
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{sizeof entry};
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
    {
        if (entry.th32ProcessID == GetCurrentProcessId())
            return entry.th32ParentProcessID;
    }
    return 0;
}

} // namespace

std::optional<std::wstring> GetParentProcessPath()
{
    const UniqueHandle parent(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetParentProcessId()));
    DWORD length = UNICODE_STRING_MAX_CHARS;
    std::wstring path(length, L'\0');
    if (!parent || !QueryFullProcessImageNameW(parent.Get(), 0, path.data(), &length))
        return std::nullopt;
    return path.substr(0, length);
}

} // namespace qel
