#include "app/tasks/launcher_uninstaller.h"

#include "foundation/files/folders.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {
namespace {

constexpr std::wstring_view kSharedRootToken = L"$ZrShared$";

} // namespace

std::vector<LauncherFile> CLauncherUninstaller::InstalledPrograms()
{
    // The data folder is "QEL" under the shared root.
    const std::wstring data = JoinPath(kSharedRootToken, L"QEL");
    return {{data, kHostFileName},
            {data, kHost64FileName},
            {JoinPath(data, L"webview_x86"), kWebViewRenderFileName},
            {JoinPath(data, L"webview_x64"), kWebViewRenderFileName}};
}

std::vector<RunningLauncherProgram> CLauncherUninstaller::FindRunningPrograms() const
{
    // The root that the launcher's data folder is found under, as the removal finds it.
    const std::optional<std::wstring> root = GetSharedRootOrDefault(LoadString(Text::CompanyName));
    std::vector<RunningLauncherProgram> running;
    for (const LauncherFile& entry : files_)
    {
        const bool needs_root = entry.folder.find(kSharedRootToken) != std::wstring::npos;
        if (!entry.name.ends_with(L".exe") || (needs_root && !root))
            continue;

        const std::wstring folder = needs_root ? ReplaceAll(entry.folder, kSharedRootToken, *root) : entry.folder;
        const std::wstring file = JoinPath(folder, entry.name);

        // This run may itself be one of them, and ends anyway.
        for (CFindProcess::ProcessEntry& process : CFindProcess::GetInstance().FindProcessesUsingPath(file))
        {
            if (process.id != GetCurrentProcessId())
                running.push_back({std::move(process), file});
        }
    }
    return running;
}

std::wstring DescribeRunningPrograms(const std::vector<RunningLauncherProgram>& running)
{
    std::wstring text = Format(LoadString(Text::LauncherRunning), LoadString(Text::LauncherName));
    for (const RunningLauncherProgram& program : running)
    {
        text += program.file.empty() ? Format(L"%s\r\n", program.process.path)
                                     : Format(L"%s ( %s )\r\n", program.process.path, ShortenAnsiText(program.file));
    }
    return text;
}

} // namespace qel
