#include "app/flows/update_steps.h"

#include "app/flows/flow_report.h"
#include "app/update/download_library.h"
#include "app/update/extension_manager.h"
#include "app/update/qel64_runner.h"
#include "engine/update/module_updater.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/link_mark.h"
#include "foundation/system/os_version.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/core_report.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

std::wstring FindDataFolder()
{
    return GetQELDataFolder(LoadString(Text::CompanyName), IfMissing::Leave).value_or(std::wstring());
}

ModuleUpdater MakeUpdater()
{
    return ModuleUpdater(LoadString(Text::UpdateListUrl), FindDataFolder());
}

} // namespace

bool MaintainsLauncher(const RunOptions& options)
{
    return !options.setup && options.mode != LaunchMode::Uninstall;
}

bool HandOverTo64BitHost(const RunOptions& options)
{
    if (!MaintainsLauncher(options) || !IsWow64())
        return false;
    if (QEL64Runner(FindDataFolder()).Run(KeepLinkMark(GetLaunchArguments())))
        return true;

    Log(L"QEL64.exe failed to run");
    SendCoreReport(options.game_code, L"failrun64");
    return false;
}

void UpdateHost(const RunOptions& options)
{
    if (MaintainsLauncher(options) && !options.use_local_files && MakeUpdater().Update(HostProgram::Launcher))
        Log(L"QEL.exe is updated successfully");
}

void UpdateWebViewPack(const RunOptions& options)
{
    if (MaintainsLauncher(options))
        MakeUpdater().UpdateWebViewPack();
}

std::optional<Failure> UpdateExternalModules(RunContext& run)
{
    using enum LaunchMode;
    const CQELGameInfo& info = run.game.Info();
    const bool installs = run.settled.mode == Install;
    const std::wstring setup_kind = installs ? GetExtension(info.setup_file_url) : std::wstring();
    const auto missing = [](ErrorResult module) { return RunFailure(ErrorCode::Install, module, GetLastError()); };

    if (EqualsNoCase(setup_kind, L".vesk") && !ExtensionManager::Update())
        return missing(ErrorResult::InstallerEngine);
    if (!IsKorea())
        return std::nullopt;

    const LibrarySource source = run.options.use_local_files ? LibrarySource::Local : LibrarySource::Published;
    const bool patches = run.IsMode({Patch, EmergencyPatch, Restore, Update});
    if ((installs && info.Has(GameFlag::UseGridDownload)) || (patches && info.Has(GameFlag::UseGridDownloadPatch)))
    {
        // Without the grid, the same files come from the server.
        if (UpdateDownloadLibrary(source, DownloadLibrary::Grid))
            run.download_type = DownloadType::Grid;
        return std::nullopt;
    }

    if (EqualsNoCase(setup_kind, L".vlm") && !UpdateDownloadLibrary(source, DownloadLibrary::GridV5))
        return missing(ErrorResult::GridV5Unavailable);
    return std::nullopt;
}

} // namespace qel
