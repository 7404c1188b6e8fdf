#include "app/flows/patch_flow.h"

#include "app/flows/game_start.h"
#include "app/run/link_targets.h"
#include "engine/facade/job_objects.h"
#include "engine/managers/patch_manager.h"
#include "engine/patch/patch_update.h"
#include "foundation/base/last_error.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "foundation/process/host_handover.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/link_mark.h"
#include "foundation/process/process.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "games/m3vt_manager.h"
#include "services/locale/locale_manager.h"
#include "services/report/log_reporter.h"

#include <algorithm>

namespace qel {
namespace {

/// Each variant's first step, and the step that says that its job has started.
constexpr std::pair<Step, Step> kJobStartedSteps[] = {
    {Step::PatchBegun, Step::PatchJobStarted},
    {Step::EmergencyPatchBegun, Step::EmergencyPatchJobStarted},
    {Step::RestoreBegun, Step::RestoreJobStarted},
    {Step::UpdateBegun, Step::UpdateJobStarted},
};

/// Always a failure. ERROR_CANCELLED is the player's no to a start that Windows asked them about.
Outcome StartFailed(const std::wstring& program)
{
    const DWORD error = GetLastError();
    if (error == ERROR_CANCELLED)
        return Outcome::Ended();
    return RunFailure(ErrorCode::GameStart, ErrorResult::CreateProcess, error, program);
}

} // namespace

// A variant that has done its work succeeds even when the game then doesn't start: the last step tells the difference.

Outcome PatchFlow::RunPatch()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStepInBackground(kPatchSteps.begun, Stage::Starting);
    if (WorkEnd patched = PatchGame(PatchReason::Ordinary); !patched.outcome.IsDone())
        return ReportStopped(run_, kPatchSteps, std::move(patched));

    reporter.SetStep(kPatchSteps.done);
    if (PassesMaintenanceGate(run_, kPatchSteps))
        ReportStart(run_, kPatchSteps, run_.options.patch_command.empty() ? StartGame(run_) : RunPatchCommand());
    return Outcome::Done();
}

Outcome PatchFlow::RunEmergencyPatch()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStep(kEmergencyPatchSteps.begun, Stage::Starting);
    run_.settled.patch_url = run_.game.Info().emergency_patch_url;
    if (WorkEnd patched = PatchGame(PatchReason::Ordinary); !patched.outcome.IsDone())
        return ReportStopped(run_, kEmergencyPatchSteps, std::move(patched));

    reporter.SetStep(kEmergencyPatchSteps.done);
    run_.game.WriteEmergencyPatchVersion();
    StartAfterMaintenanceGate(run_, kEmergencyPatchSteps);
    return Outcome::Done();
}

Outcome PatchFlow::RunRestore()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStep(kRestoreSteps.begun, Stage::Starting);
    if (run_.settled.patch_url.empty())
    {
        Log(L"Restore URL is not defined for %d", run_.options.game_code);
        Log(L"%s", run_.restore.GetErrorText());
        return ReportStopped(run_, kRestoreSteps, {RunFailure(ErrorCode::RestoreLocation)});
    }
    if (WorkEnd restored = PatchGame(PatchReason::Restore); !restored.outcome.IsDone())
        return ReportStopped(run_, kRestoreSteps, std::move(restored));

    reporter.SetStep(kRestoreSteps.done);
    StartAfterMaintenanceGate(run_, kRestoreSteps);
    return Outcome::Done();
}

Outcome PatchFlow::RunUpdate()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStep(kUpdateSteps.begun);
    if (WorkEnd patched = PatchGame(PatchReason::Ordinary); !patched.outcome.IsDone())
        return ReportStopped(run_, kUpdateSteps, std::move(patched));

    reporter.SetStep(kUpdateSteps.done);
    StartAfterMaintenanceGate(run_, kUpdateSteps);
    return Outcome::Done();
}

WorkEnd PatchFlow::PatchGame(PatchReason reason)
{
    std::variant<PatchParams, Failure> prepared =
        run_.UsesManifests() ? PrepareManifestPatch() : PrepareListPatch(reason);
    if (Failure* failure = std::get_if<Failure>(&prepared))
    {
        CQELLogReporter::GetInstance().RefreshElapsedSeconds();
        return {std::move(*failure)};
    }

    PatchParams& params = std::get<PatchParams>(prepared);
    params.game_code = run_.options.game_code;
    params.job_kind = JobKind::Patch;
    PatchManager manager(std::move(params));
    BeginPatch(manager);

    // A patch that couldn't begin is shown as refused in its window, as one that fails later is.
    const PatchOrder order{run_.game, run_.options.patch_command, reason};
    Outcome patched =
        run_.frames.ShowPatch(manager, order, ResolvePanelLink(run_, PanelKind::Patch), run_.options.mini);
    manager.Stop();

    RecordPatch(manager.Params(), patched.IsDone());
    return {std::move(patched), Shown::Already};
}

void PatchFlow::BeginPatch(PatchManager& manager)
{
    Log(L"Patch Start");
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    const auto row = std::ranges::find(kJobStartedSteps, reporter.GetStep(), &std::pair<Step, Step>::first);
    if (row != std::end(kJobStartedSteps))
        reporter.SetStep(row->second);
    static_cast<void>(manager.Begin()); // a refusal stays with the manager, which its window shows
}

/// The manifest itself is fetched by the job, beside the window.
std::variant<PatchParams, Failure> PatchFlow::PrepareManifestPatch() const
{
    const std::optional<std::wstring> root = run_.game.GetRootPath();
    if (!root)
    {
        Log(L"GetInstallPath Fail in PatchGame");
        return RunFailure(ErrorCode::GameFolderMissing, ErrorResult::GameFolderMissing);
    }

    PatchParams params;
    params.install_folder = *root;
    params.download_locations = run_.game.Info().setup_file_url;
    params.manifest_pair = &run_.manifests;
    return params;
}

std::variant<PatchParams, Failure> PatchFlow::PrepareListPatch(PatchReason reason)
{
    RunSettled& settled = run_.settled;
    Log(L"Game Process ID : %u", run_.options.process_id);
    EndCallerProcess(run_.options.process_id);

    const std::optional<std::wstring> folder =
        settled.patch_folder.empty() ? run_.game.GetRootPath() : settled.patch_folder;
    if (!folder)
    {
        Log(L"GetInstallPath Fail in PatchGame");
        return reason == PatchReason::Restore
                   ? RunFailure(ErrorCode::RestoreFolder)
                   : RunFailure(ErrorCode::GameFolderMissing, ErrorResult::GameFolderMissing);
    }
    settled.patch_folder = *folder; // the run knows which folder it patched, also after the patch

    const CQELGameInfo& info = run_.game.Info();
    PatchParams params;
    params.patch_type = settled.mode == LaunchMode::Update ? PatchType::FoundAtLaunch : PatchType::Ordinary;
    params.locale_value = CLocaleManager::GetInstance().GetLocale().value;
    params.download_type = run_.download_type;
    params.install_folder = *folder;
    params.download_locations = settled.patch_url;
    params.download_folder = JoinPath(*folder, L"Download");
    params.registry_root_key = info.registry_root_key;
    params.game_id = info.game_id;
    return params; // the job tells the reporter whether it resumes, once it has the list's time
}

void PatchFlow::RecordPatch(const PatchParams& params, bool patched)
{
    const uint32_t game_code = run_.options.game_code;
    if (run_.UsesManifests())
    {
        if (patched)
            run_.manifests.stored.header.origin.clear();
        run_.manifests.stored.Save(game_code, params.install_folder);
        return;
    }
    if (!patched || !IsKorea())
        return;

    // The location in a restore flag may be older than the one that the publisher knows by now.
    const std::wstring current = run_.flagged_restore ? QueryPatchUrl(game_code) : std::wstring();
    if (current.empty() || current == params.download_locations)
        StorePatchUrl(game_code, params.download_locations, params.install_folder,
                      CQELPatchObject::GetInstance().GetAppliedList());
}

/// Runs the caller's command in place of the game, in its program's folder.
Outcome PatchFlow::RunPatchCommand()
{
    const std::wstring& command = run_.options.patch_command;
    CM3VTManager::GetInstance().Write();
    if (run_.options.from_link)
        return RunLinkPatchCommand();

    // Windows guesses where an unquoted path ends, so the command gets exactly the program that it names.
    const std::wstring program = GetCommandProgram(command);
    const std::wstring folder = GetParentFolder(program);
    const bool started =
        FileExists(program) // else Windows might try the name with ".exe" behind it
            ? static_cast<bool>(StartProcess(program, command, IsFolder(folder) ? folder : std::wstring()))
            : FailWith(ERROR_FILE_NOT_FOUND);
    if (!started)
        return StartFailed(program);

    run_.instance.Release(); // the command may well start a launcher for this game
    return Outcome::Done();
}

/// The patch may have changed the game's files since the command was judged, so it is judged again, and what starts is
/// the very file that was judged. A launcher of ours gets the command line as a link's, and holds the run to the same
/// limits only when it is of this build: this run waits until it has loaded the library that was judged.
Outcome PatchFlow::RunLinkPatchCommand()
{
    const std::wstring& command = run_.options.patch_command;
    const std::wstring given = GetCommandProgram(command);
    LinkTargets link = FindLinkTargets(run_.game.GetRootPath(), {}, given);
    const PatchVerdict verdict = JudgePatchRequest({.from_link = true, .program = given, .link = link.facts});
    if (verdict != PatchVerdict::Accepted)
        return LinkRefusal(run_, ErrorCode::GameStart, verdict);

    // Only a host of this build got this far with its library held.
    const ProgramFile& program = *link.program;
    const bool is_our_host = static_cast<bool>(link.library);
    const std::wstring started_command =
        is_our_host ? Format(L"\"%s\" %s", given, AsLinkArguments(GetCommandArguments(command))) : command;
    const std::optional<RunHandOver> hand_over = is_our_host ? std::optional<RunHandOver>(std::in_place) : std::nullopt;
    const UniqueHandle process = StartProgramFile(program, started_command, GetParentFolder(program.Path()));
    if (!process || (hand_over && !hand_over->WaitForConfirmation(process.Get())))
        return StartFailed(program.Path());

    run_.instance.Release(); // the command may well start a launcher for this game
    return Outcome::Done();
}

} // namespace qel
