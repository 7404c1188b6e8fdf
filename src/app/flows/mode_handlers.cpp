#include "app/flows/flow_steps.h"
#include "app/qel_main.h"
#include "app/recover_manager.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "foundation/log/log.h"
#include "foundation/text/html.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {

// A handler that has done its work succeeds even when the game then doesn't start: the last step tells the difference.

bool CQELMain::RunLaunchMode()
{
    if (!CheckGameMaintenance())
    {
        reporter_.SetStep(Step::LaunchStoppedByMaintenance);
        return false;
    }

    const bool started = StartGame();
    if (started || !reporter_.HasError())
    {
        reporter_.SetStep(started ? Step::LaunchGameStarted : Step::LaunchNotStarted);
        return started;
    }

    reporter_.SetStep(Step::LaunchStartFailed);
    if (IsKorea() && game_.LastLaunchFailure() == LaunchFailure::BadExecutable && RestartToRestore())
        return false;
    ShowErrorSummary(); // also when no restore could be started, or the player would learn nothing
    return false;
}

/// True when a new run has started, which restores because of the flag: without it, or for a manifest game, whose
/// launch never reads it, that run would fail and restart in its turn.
bool CQELMain::RestartToRestore()
{
    const std::optional<std::wstring> root = game_.GetRootPath();
    if (UsesManifests() || !root)
        return false;

    const std::wstring location = QueryPatchUrl(options_.game_code);
    return !location.empty() && WriteRestoreFlag(options_.game_code, location, *root, RestoreKind::LaunchFailed) &&
           RestartSelf();
}

bool CQELMain::RunInstallMode()
{
    if (game_.Info().Has(GameFlag::UseQelUninstall) && options_.game_code != 0 && game_.IsGameInstalled() &&
        !ConfirmUninstall())
        return false;

    const FlowSteps& steps = options_.explicit_install ? kExplicitInstallSteps : kInstallSteps;
    reporter_.SetStepInBackground(steps.begun, Stage::Starting);
    if (!InstallGame())
        return ReportStopped(steps);

    reporter_.SetStep(steps.done);
    if (!launch_after_install_)
        reporter_.SetStep(options_.explicit_install ? Step::ExplicitInstallDoneWithoutLaunch
                                                    : Step::InstallDoneWithoutLaunch);
    else if (!options_.restore_requested)
        StartAfterMaintenanceGate(steps);
    else if (PassesMaintenanceGate(steps))
        RestartSelf();
    return true;
}

bool CQELMain::RunPatchMode()
{
    reporter_.SetStepInBackground(kPatchSteps.begun, Stage::Starting);
    if (!PatchGame(PatchReason::Ordinary))
        return ReportStopped(kPatchSteps);

    reporter_.SetStep(kPatchSteps.done);
    if (PassesMaintenanceGate(kPatchSteps))
        ReportStart(options_.patch_command.empty() ? StartGame() : RunPatchCommand(), kPatchSteps);
    return true;
}

bool CQELMain::RunEmergencyPatchMode()
{
    reporter_.SetStep(kEmergencyPatchSteps.begun, Stage::Starting);
    options_.patch_url = game_.Info().emergency_patch_url;
    if (!PatchGame(PatchReason::Ordinary))
        return ReportStopped(kEmergencyPatchSteps);

    reporter_.SetStep(kEmergencyPatchSteps.done);
    game_.WriteEmergencyPatchVersion();
    StartAfterMaintenanceGate(kEmergencyPatchSteps);
    return true;
}

bool CQELMain::RunRestoreMode()
{
    reporter_.SetStep(kRestoreSteps.begun, Stage::Starting);
    if (options_.patch_url.empty())
    {
        Log(L"Restore URL is not defined for %d", options_.game_code);
        Log(L"%s", restore_.GetErrorText());
        reporter_.SetError(ErrorCode::RestoreLocation);
        reporter_.SetStep(kRestoreSteps.failed);
        ShowErrorSummary();
        return false;
    }
    if (!PatchGame(PatchReason::Restore))
        return ReportStopped(kRestoreSteps);

    reporter_.SetStep(kRestoreSteps.done);
    StartAfterMaintenanceGate(kRestoreSteps);
    return true;
}

bool CQELMain::RunUpdateMode()
{
    reporter_.SetStep(kUpdateSteps.begun);
    if (!PatchGame(PatchReason::Ordinary))
        return ReportStopped(kUpdateSteps);

    reporter_.SetStep(kUpdateSteps.done);
    StartAfterMaintenanceGate(kUpdateSteps);
    return true;
}

bool CQELMain::RunRecoverMode()
{
    if (options_.stealth && game_.IsGameInstalled())
    {
        prompts_.ShowMessageBox(Format(LoadString(Text::RecoverNotNeeded), EscapeHtml(game_.Info().game_name)),
                                Buttons::Ok, Look::Notice);
        return true;
    }

    Log(L"Game Recover Start : %s", options_.stealth ? L"Console" : L"GUI");
    reporter_.SetStep(Step::RecoverBegun);
    RecoverManager manager(game_, prompts_, prompts_);
    const bool recovered = manager.Recover(options_.game_folder, options_.stealth ? RecoverManager::Manner::Silent
                                                                                  : RecoverManager::Manner::Ask);
    const bool failed = !recovered && reporter_.HasError();
    if (recovered)
        Log(L"Game Recover Success");
    reporter_.SetStep(recovered ? Step::RecoverDone : failed ? Step::RecoverFailed : Step::RecoverEnded);

    if (options_.stealth)
    {
        prompts_.ShowText(manager.Message());
        return recovered;
    }

    if (failed)
        prompts_.ShowText(Text::RecoverFailed);
    if (!RestartElevated(LaunchMode::Launch))
        prompts_.ShowText(Text::RestartFailed);
    return recovered;
}

/// Always false. A run that another has taken over reports nothing more.
bool CQELMain::ReportStopped(const FlowSteps& steps)
{
    if (!handed_over_)
        reporter_.SetStep(reporter_.HasError() ? steps.failed : steps.ended);
    return false;
}

bool CQELMain::PassesMaintenanceGate(const FlowSteps& steps)
{
    const bool open = CheckGameMaintenance();
    if (!open)
        reporter_.SetStep(steps.stopped_by_maintenance);
    return open;
}

void CQELMain::ReportStart(bool started, const FlowSteps& steps)
{
    const bool failed = !started && reporter_.HasError();
    reporter_.SetStep(started ? steps.game_started : failed ? steps.start_failed : steps.not_started);
    if (failed)
        ShowErrorSummary();
}

void CQELMain::StartAfterMaintenanceGate(const FlowSteps& steps)
{
    if (PassesMaintenanceGate(steps))
        ReportStart(StartGame(), steps);
}

} // namespace qel
