#include "app/flows/flow_steps.h"
#include "app/qel_main.h"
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

/// A setup run brings its own launcher, and an uninstall has no use for a newer one.
bool CQELMain::MaintainsLauncher() const
{
    return !options_.setup && options_.mode != LaunchMode::Uninstall;
}

bool CQELMain::HandOverTo64BitHost() const
{
    if (!MaintainsLauncher() || !IsWow64())
        return false;
    if (QEL64Runner(FindDataFolder()).Run(KeepLinkMark(GetLaunchArguments())))
        return true;

    Log(L"QEL64.exe failed to run");
    SendCoreReport(options_.game_code, L"failrun64");
    return false;
}

void CQELMain::UpdateHost() const
{
    if (MaintainsLauncher() && !options_.use_local_files && MakeUpdater().Update(HostProgram::Launcher))
        Log(L"QEL.exe is updated successfully");
}

void CQELMain::UpdateWebViewPack() const
{
    if (MaintainsLauncher())
        MakeUpdater().UpdateWebViewPack();
}

bool CQELMain::UpdateExternalModules()
{
    using enum LaunchMode;
    const CQELGameInfo& info = game_.Info();
    const bool installs = options_.mode == Install;
    const std::wstring setup_kind = installs ? GetExtension(info.setup_file_url) : std::wstring();

    if (EqualsNoCase(setup_kind, L".vesk") && !ExtensionManager::Update())
        return ReportMissingModule(ErrorResult::InstallerEngine);
    if (!IsKorea())
        return true;

    const LibrarySource source = options_.use_local_files ? LibrarySource::Local : LibrarySource::Published;
    const bool patches = IsMode({Patch, EmergencyPatch, Restore, Update});
    if ((installs && info.Has(GameFlag::UseGridDownload)) || (patches && info.Has(GameFlag::UseGridDownloadPatch)))
    {
        // Without the grid, the same files come from the server.
        if (UpdateDownloadLibrary(source, DownloadLibrary::Grid))
            download_type_ = DownloadType::Grid;
        return true;
    }

    if (EqualsNoCase(setup_kind, L".vlm") && !UpdateDownloadLibrary(source, DownloadLibrary::GridV5))
        return ReportMissingModule(ErrorResult::GridV5Unavailable);
    return true;
}

/// Only an install depends on a module. Always false.
bool CQELMain::ReportMissingModule(ErrorResult module)
{
    reporter_.SetError(ErrorCode::Install, module, GetLastError());
    ReportPreChecksFailed(LaunchMode::Install);
    ShowErrorSummary();
    return false;
}

/// By the mode that was asked for, before the checks changed it.
void CQELMain::ReportPreChecksFailed(LaunchMode asked)
{
    const FlowSteps* steps = nullptr;
    switch (asked)
    {
    case LaunchMode::Launch:
        reporter_.SetStep(Step::LaunchStartFailed, Stage::PreChecksFailed);
        return;
    case LaunchMode::Install:
        steps = options_.explicit_install ? &kExplicitInstallSteps : &kInstallSteps;
        break;
    case LaunchMode::EmergencyPatch:
        steps = &kEmergencyPatchSteps;
        break;
    case LaunchMode::Setup:
        steps = &kSetupSteps;
        break;
    default:
        reporter_.SetStep(Step::None, Stage::PreChecksFailed);
        return;
    }
    reporter_.SetStep(steps->begun, Stage::Starting);
    reporter_.SetStep(steps->failed, Stage::PreChecksFailed);
}

} // namespace qel
