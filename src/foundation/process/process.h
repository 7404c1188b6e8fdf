#pragma once

#include "foundation/base/unique.h"
#include "foundation/files/file.h"
#include "foundation/files/file_identity.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct RunningProcess
{
    DWORD id = 0;
    std::wstring name; ///< Of its program file, without the folder.
};

std::vector<RunningProcess> ListProcesses();

/// The first process whose program has that file name, in any case; 0 when there is none.
DWORD FindProcessIdByName(std::wstring_view name);

/// The full path of a process's program; empty when we may not ask.
std::wstring GetProcessImagePath(DWORD process_id);

/// Ends the first process of that name that may be ended: at most one for each call.
bool KillProcessesByName(std::wstring_view name);

/// Ends a process with exit code 0, and waits up to a second for it to go. False when it couldn't be opened.
bool TerminateProcessById(DWORD process_id);

/// Lets this process open those of other users. False when its token lacks the privilege.
bool EnableDebugPrivilege();

/// A program held open for reading alone, so that nobody can change, move or delete it while it is judged and started,
/// with the place where its path really leads.
class ProgramFile
{
public:
    /// Empty, with the last error set, when it can't be opened or its place can't be told.
    static std::optional<ProgramFile> Open(const std::wstring& path);

    /// Its final path: links and junctions resolved.
    const std::wstring& Path() const { return path_; }

    /// Whether Windows starts it itself, never through a command interpreter: a PE image whose final path ends in
    /// ".exe".
    bool IsWindowsProgram();

private:
    ProgramFile(File file, std::wstring path, FileIdentity identity);

    File file_;
    std::wstring path_;
    FileIdentity identity_;

    friend UniqueHandle StartProgramFile(const ProgramFile&, std::wstring, const std::wstring&);
};

/// Starts the very file that was judged, by its final path, and doesn't wait for it: a process whose image turns out
/// to be another file is ended before it runs. Empty, with the last error set, on failure.
UniqueHandle StartProgramFile(const ProgramFile& program, std::wstring command_line, const std::wstring& folder);

/// Starts a program, and doesn't wait for it. Without a `program`, Windows finds it on the command line; without a
/// `folder`, it starts in ours. Empty, with the last error set, on failure.
UniqueHandle StartProcess(const std::wstring& program, std::wstring command_line, const std::wstring& folder);

} // namespace qel
