#include "app/link_targets.h"
#include "app/qel_main.h"
#include "engine/job/job_objects.h"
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

namespace qel {

bool CQELMain::PatchGame(PatchReason reason)
{
    std::optional<PatchParams> params = UsesManifests() ? PrepareManifestPatch() : PrepareListPatch(reason);
    if (!params)
    {
        reporter_.RefreshElapsedSeconds();
        ShowErrorSummary();
        return false;
    }

    params->game_code = options_.game_code;
    params->job_kind = JobKind::Patch;
    const PatchOrder order{game_, *params, options_.patch_command, reason};
    const Answer answer = options_.mini ? CMiniFrame().ShowPatch(order)
                                        : CMainFrame().ShowPatch(order, ResolvePanelLink(PanelKind::Patch));

    RecordPatch(*params, answer == Answer::Confirm);
    return answer == Answer::Confirm;
}

std::optional<PatchParams> CQELMain::PrepareManifestPatch()
{
    const std::optional<std::wstring> root = game_.GetRootPath();
    if (!root)
    {
        Log(L"GetInstallPath Fail in PatchGame");
        reporter_.SetError(ErrorCode::GameFolderMissing, ErrorResult::GameFolderMissing);
        return std::nullopt;
    }

    PatchParams params;
    params.install_folder = *root;
    params.download_locations = game_.Info().setup_file_url;
    params.manifest_pair = &manifests_;
    if (!manifests_.current.Download(params.download_locations))
    {
        Log(L"LoadContents Fail in PatchGame");
        reporter_.SetError(ErrorCode::Patch, ErrorResult::ManifestUnavailable);
        return std::nullopt;
    }

    // Without a delta manifest, whole objects will do.
    manifests_.AdoptCurrentName();
    manifests_.current.DownloadVersion(params.download_locations, manifests_.stored);
    return params;
}

std::optional<PatchParams> CQELMain::PrepareListPatch(PatchReason reason)
{
    Log(L"Game Process ID : %u", options_.process_id);
    EndCallerProcess();

    const std::optional<std::wstring> folder =
        options_.patch_folder.empty() ? game_.GetRootPath() : options_.patch_folder;
    if (!folder)
    {
        Log(L"GetInstallPath Fail in PatchGame");
        if (reason == PatchReason::Restore)
            reporter_.SetError(ErrorCode::RestoreFolder);
        else
            reporter_.SetError(ErrorCode::GameFolderMissing, ErrorResult::GameFolderMissing);
        return std::nullopt;
    }
    options_.patch_folder = *folder; // the run knows which folder it patched, also after the patch

    PatchParams params;
    params.patch_type = options_.mode == LaunchMode::Update ? PatchType::FoundAtLaunch : PatchType::Ordinary;
    params.locale_value = CLocaleManager::GetInstance().GetLocale().value;
    params.download_type = download_type_;
    params.install_folder = *folder;
    params.download_locations = options_.patch_url;
    params.download_folder = JoinPath(*folder, L"Download");
    params.registry_root_key = game_.Info().registry_root_key;
    params.game_id = game_.Info().game_id;
    return params; // the job tells the reporter whether it resumes, once it has the list's time
}

void CQELMain::RecordPatch(const PatchParams& params, bool patched)
{
    if (UsesManifests())
    {
        if (patched)
            manifests_.stored.header.origin.clear();
        manifests_.stored.Save(options_.game_code, params.install_folder);
        return;
    }
    if (!patched || !IsKorea())
        return;

    // The location in a restore flag may be older than the one that the publisher knows by now.
    const std::wstring current = flagged_restore_ ? QueryPatchUrl(options_.game_code) : std::wstring();
    if (current.empty() || current == params.download_locations)
        StorePatchUrl(options_.game_code, params.download_locations, params.install_folder,
                      CQELPatchObject::GetInstance().GetAppliedList());
}

/// Runs the caller's command in place of the game, in its program's folder.
bool CQELMain::RunPatchCommand()
{
    CM3VTManager::GetInstance().Write();
    if (options_.from_link)
        return RunLinkPatchCommand();

    // Windows guesses where an unquoted path ends, so the command gets exactly the program that it names.
    const std::wstring program = GetCommandProgram(options_.patch_command);
    const std::wstring folder = GetParentFolder(program);
    const bool started = FileExists(program) // else Windows might try the name with ".exe" behind it
                             ? static_cast<bool>(StartProcess(program, options_.patch_command,
                                                              IsFolder(folder) ? folder : std::wstring()))
                             : FailWith(ERROR_FILE_NOT_FOUND);
    if (!started)
    {
        if (const DWORD error = GetLastError(); error != ERROR_CANCELLED)
            reporter_.SetError(ErrorCode::GameStart, ErrorResult::CreateProcess, error, program);
        return false;
    }

    instance_.Release(); // the command may well start a launcher for this game
    return true;
}

/// The patch may have changed the game's files since the command was judged, so it is judged again, and what starts is
/// the very file that was judged. A launcher of ours gets the command line as a link's, and holds the run to the same
/// limits only when it is of this build: this run waits until it has loaded the library that was judged.
bool CQELMain::RunLinkPatchCommand()
{
    const std::wstring given = GetCommandProgram(options_.patch_command);
    LinkTargets link = FindLinkTargets(game_.GetRootPath(), {}, given);
    const PatchVerdict verdict = JudgePatchRequest({.from_link = true, .program = given, .link = link.facts});
    if (verdict != PatchVerdict::Accepted)
    {
        RecordLinkRefusal(ErrorCode::GameStart, verdict);
        return false;
    }

    // Only a host of this build got this far with its library held.
    const ProgramFile& program = *link.program;
    const bool is_our_host = static_cast<bool>(link.library);
    const std::wstring command =
        is_our_host ? Format(L"\"%s\" %s", given, AsLinkArguments(GetCommandArguments(options_.patch_command)))
                    : options_.patch_command;
    const std::optional<RunHandOver> hand_over = is_our_host ? std::optional<RunHandOver>(std::in_place) : std::nullopt;
    const UniqueHandle process = StartProgramFile(program, command, GetParentFolder(program.Path()));
    const bool started = process && (!hand_over || hand_over->WaitForConfirmation(process.Get()));
    if (!started)
    {
        if (const DWORD error = GetLastError(); error != ERROR_CANCELLED)
            reporter_.SetError(ErrorCode::GameStart, ErrorResult::CreateProcess, error, program.Path());
        return false;
    }

    instance_.Release(); // the command may well start a launcher for this game
    return true;
}

} // namespace qel
