#include "foundation/process/parent_process.h"

#include "foundation/base/unique.h"
#include "foundation/process/process.h"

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
    std::wstring path = GetProcessImagePath(GetParentProcessId());
    return path.empty() ? std::nullopt : std::optional(std::move(path));
}

} // namespace qel
