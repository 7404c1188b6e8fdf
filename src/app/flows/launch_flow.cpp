#include "app/flows/launch_flow.h"

#include "app/flows/game_start.h"
#include "app/tasks/recover_manager.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "foundation/log/log.h"
#include "foundation/text/format.h"
#include "foundation/text/html.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

namespace qel {

Outcome LaunchFlow::Run()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    if (!CheckGameMaintenance(run_))
    {
        reporter.SetStep(Step::LaunchStoppedByMaintenance);
        return Outcome::Ended();
    }

    Outcome started = StartGame(run_);
    if (!started.IsFailed())
    {
        reporter.SetStep(started.IsDone() ? Step::LaunchGameStarted : Step::LaunchNotStarted);
        return started;
    }

    // Also when no restore could be started the player learns why; a restore tells it itself.
    const bool restores = IsKorea() && run_.game.LastLaunchFailure() == LaunchFailure::BadExecutable;
    if (restores && RestartToRestore())
    {
        ReportFailure(run_, Step::LaunchStartFailed, started.Why(), Shown::Already);
        return Outcome::HandedOver();
    }
    ReportFailure(run_, Step::LaunchStartFailed, started.Why());
    return started;
}

/// True when a new run has started, which restores because of the flag: without it, or for a manifest game, whose
/// launch never reads it, that run would fail and restart in its turn.
bool LaunchFlow::RestartToRestore()
{
    const std::optional<std::wstring> root = run_.game.GetRootPath();
    if (run_.UsesManifests() || !root)
        return false;

    const uint32_t game_code = run_.options.game_code;
    const std::wstring location = QueryPatchUrl(game_code);
    return !location.empty() && WriteRestoreFlag(game_code, location, *root, RestoreKind::LaunchFailed) &&
           run_.RestartSelf();
}

Outcome RunRecoverFlow(RunContext& run)
{
    const RunOptions& options = run.options;
    MessagePromptInterface& messages = run.prompts.messages;
    if (options.stealth && run.game.IsGameInstalled())
    {
        messages.ShowMessageBox(Format(LoadString(Text::RecoverNotNeeded), EscapeHtml(run.game.Info().game_name)),
                                Buttons::Ok, Look::Notice);
        return Outcome::Done();
    }

    Log(L"Game Recover Start : %s", options.stealth ? L"Console" : L"GUI");
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStep(Step::RecoverBegun);
    RecoverManager manager(run.game, run.prompts.recover, messages);
    const Outcome recovered = manager.Recover(options.game_folder, options.stealth ? RecoverManager::Manner::Silent
                                                                                   : RecoverManager::Manner::Ask);
    if (recovered.IsDone())
        Log(L"Game Recover Success");
    if (recovered.IsFailed())
        reporter.SetStep(Step::RecoverFailed, reporter.InCurrentStage(recovered.Why()));
    else
        reporter.SetStep(recovered.IsDone() ? Step::RecoverDone : Step::RecoverEnded);
    // Either box tells the failure, in the recover flow's own words.
    run.failure_told = recovered.IsFailed();
    if (options.stealth)
    {
        messages.ShowText(manager.Message());
        return recovered;
    }

    if (recovered.IsFailed())
        messages.ShowText(Text::RecoverFailed);
    if (!run.RestartElevated(LaunchMode::Launch))
        messages.ShowText(Text::RestartFailed);
    return recovered;
}

} // namespace qel
