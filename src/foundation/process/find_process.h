#pragma once

#include "foundation/base/win32.h"

#include <string>
#include <string_view>
#include <vector>

namespace qel {

/// Finds the running programs that stand in the way of deleting or replacing files. Processes that we may not open are
/// passed over.
class CFindProcess
{
public:
    struct ProcessEntry
    {
        DWORD id = 0;
        std::wstring path;  ///< The program's file name or its full path: see each search.
        std::wstring title; ///< Of a visible top-level window; empty without one.
    };

    static CFindProcess& GetInstance();

    /// Enables the debug privilege, if the process has it.
    CFindProcess();

    /// The processes that have the file loaded as a module or hold it open, with their programs' file names.
    /// Those that only hold it open are listed once for each program.
    std::vector<ProcessEntry> FindProcessesUsingPath(const std::wstring& path) const;

    /// The processes whose program's path begins with `folder`, with that path. End `folder` with a backslash, or
    /// "C:\Games\A" also finds the programs of "C:\Games\AB". An empty `folder` finds none.
    std::vector<ProcessEntry> FindProcessesInFolder(std::wstring_view folder) const;

    /// Whether the process has a top-level window yet, visible or not.
    static bool HasWindow(DWORD process_id);
};

/// "\Device\HarddiskVolume1\a" as "C:\a". A path on no lettered drive is returned as it is.
std::wstring DevicePathToDrivePath(std::wstring_view path);

} // namespace qel
