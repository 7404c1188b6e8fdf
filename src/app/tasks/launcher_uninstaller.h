#pragma once

#include "foundation/process/find_process.h"
#include "services/prompt/message_prompt.h"

#include <string>
#include <vector>

namespace qel {

/// One of the launcher's own files: its folder, which may begin with the maker's shared root "$ZrShared$", and name.
struct LauncherFile
{
    std::wstring folder;
    std::wstring name;
};

/// A running program that keeps the launcher from being removed, with the listed file that it runs.
struct RunningLauncherProgram
{
    CFindProcess::ProcessEntry process;
    std::wstring file;
};

/// Takes the launcher itself off the machine, unless one of its programs is running.
class CLauncherUninstaller
{
public:
    /// The programs of the launcher that is installed: its hosts and the web views' render processes.
    static std::vector<LauncherFile> InstalledPrograms();

    explicit CLauncherUninstaller(std::vector<LauncherFile> files) : files_(std::move(files)) {}

    /// True when the launcher was removed; false when a program of the list still runs, which the player is shown.
    bool Uninstall(MessagePromptInterface& prompts) const;

    /// The processes of other launchers that run one of the listed programs. Only ".exe" files are looked for.
    std::vector<RunningLauncherProgram> FindRunningPrograms() const;

private:
    std::vector<LauncherFile> files_;
};

/// The notice that asks the player to close `running` first.
std::wstring DescribeRunningPrograms(const std::vector<RunningLauncherProgram>& running);

} // namespace qel
