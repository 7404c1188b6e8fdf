#include "app/pre_checks.h"

#include "app/flows/flow_report.h"
#include "app/flows/update_steps.h"
#include "app/mode_resolver.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "games/launcher_environment.h"
#include "games/m3vt_manager.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

/// The report service has no room for the top byte of a game code.
constexpr uint32_t kFirstUnreportedGameCode = 1 << 24;

std::wstring MakeSessionId()
{
    // The counter can't fail on any Windows that we run on.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return std::to_wstring(counter.QuadPart);
}

void StartLogging(RunContext& run)
{
    CM3VTManager::GetInstance().Init(run.options.m3vt.empty() ? std::nullopt : std::optional(run.options.m3vt));
    if (!run.restore.Initialize(run.game))
        Log(L"%s", run.restore.GetErrorText());

    RunSettled& settled = run.settled;
    if (settled.mode == LaunchMode::Patch)
        settled.sid = run.game.ExtractSid(run.options.patch_command).value_or(settled.sid);
    if (settled.sid.empty())
        settled.sid = MakeSessionId();

    if (IsKorea() && run.options.game_code < kFirstUnreportedGameCode)
    {
        CQELLogReporter& reporter = CQELLogReporter::GetInstance();
        reporter.SetGameCode(run.options.game_code);
        reporter.Start(settled.sid, run.options.position, run.options.serial_text);
    }

    if (settled.download_folder.empty())
    {
        const std::optional<std::wstring> registered = GetDownloadLibraryFolder(LoadString(Text::CompanyName));
        settled.download_folder = registered && IsFolder(*registered) ? *registered : GetDownloadFolderPath();
    }
}

} // namespace

PreChecked RunPreChecks(RunContext& run)
{
    StartLogging(run);

    LaunchMode asked = run.options.mode;
    ModeResolver resolver(run.options, run.settled, run.game, run.manifests, run.restore, run.prompts.messages,
                          [&run] { return ConfirmUninstall(run).IsDone(); });
    resolver.ResolveMode();
    if (run.handed_over)
        return {Outcome::HandedOver()};

    run.flagged_restore = resolver.IsFlaggedRestore();
    std::optional<Failure> failure;
    if (const std::optional<PatchVerdict> refusal = resolver.LinkRefusal())
        failure = LinkRefusal(run, ErrorCode::Patch, *refusal);
    else if (failure = UpdateExternalModules(run); failure)
        asked = LaunchMode::Install; // only an install depends on a module
    if (!failure)
        return {Outcome::Done(), resolver.NeedsReinstallNotice()};

    ReportPreChecksFailed(run, asked, *failure);
    return {std::move(*failure)};
}

void ReportPreChecksFailed(RunContext& run, LaunchMode asked, Failure failure)
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    const FlowSteps* steps = nullptr;
    switch (asked)
    {
    case LaunchMode::Install:
        steps = run.options.explicit_install ? &kExplicitInstallSteps : &kInstallSteps;
        break;
    case LaunchMode::EmergencyPatch:
        steps = &kEmergencyPatchSteps;
        break;
    case LaunchMode::Setup:
        steps = &kSetupSteps;
        break;
    default:
        break;
    }
    if (steps)
        reporter.SetStep(steps->begun, Stage::Starting);
    reporter.SetProgress(Stage::PreChecksFailed);

    const Step failed = steps ? steps->failed : asked == LaunchMode::Launch ? Step::LaunchStartFailed : Step::None;
    ReportFailure(run, failed, std::move(failure));
}

} // namespace qel
