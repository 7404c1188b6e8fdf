#include "app/mode_resolver.h"

#include "app/run/link_targets.h"
#include "app/run/mode_rules.h"
#include "engine/manifest/rfm_manifest.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "engine/patch/restore_info.h"
#include "foundation/base/thread.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/process.h"
#include "foundation/registry/registry.h"
#include "foundation/text/strings.h"
#include "games/special_games.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {
namespace {

/// The update check asks the web API and the list's server, each with several tries. While they are silent, the game
/// starts as it would without their answer, before the player who asked for it gives up.
constexpr Milliseconds kLongestUpdateCheck = 10s;

PatchCheckResult CheckPatchUpdateInTime(uint32_t game_code, const std::wstring& root)
{
    const std::optional<PatchCheckResult> found = RunWithin<PatchCheckResult>(
        kLongestUpdateCheck, [game_code, root] { return CheckPatchUpdate(game_code, root); });
    if (!found)
        Log(L"The update check had no answer in time, and the game starts as it is");
    return found.value_or(PatchCheckResult{});
}

bool RegisteredFileExists(std::wstring_view value_path)
{
    const std::optional<std::wstring> path = Registry::GetInstance().ReadValue(value_path).Text();
    return path && FileExists(*path);
}

} // namespace

ModeResolver::ModeResolver(const RunOptions& options, RunSettled& settled, const CGame& game,
                           RFMManifestPair& manifests, CRestoreInfo& restore, MessagePromptInterface& prompts,
                           std::function<bool()> confirm_uninstall)
    : options_(options), settled_(settled), game_(game), manifests_(manifests), restore_(restore), prompts_(prompts),
      confirm_uninstall_(std::move(confirm_uninstall))
{
}

void ModeResolver::ResolveMode()
{
    using enum LaunchMode;
    LaunchMode& mode = settled_.mode;

    if (!PassesAgeGate() || !IsAcceptablePatch())
    {
        mode = None;
        return;
    }

    if (mode == Launch && !manifests_.current.header.name.empty())
    {
        mode = ResolveManifestLaunch();
        return;
    }

    if ((mode == Launch || mode == Restore) && game_.GetRootPath())
        mode = ResolveVersions();
    if (mode == Restore)
        mode = ResolveRestore();
    else if (mode == Launch)
        mode = ResolveLaunch();
}

bool ModeResolver::PassesAgeGate()
{
    const uint8_t rating = game_.Info().age_rating;
    const std::optional<Text> refusal = AgeGateRefusal(settled_.mode, options_.age, rating);
    if (refusal)
        prompts_.ShowMessageBox(Format(LoadString(*refusal), rating), Buttons::Ok, Look::Notice);
    return !refusal;
}

bool ModeResolver::IsAcceptablePatch()
{
    const std::wstring program = GetCommandProgram(options_.patch_command);
    const LinkTargets link =
        options_.from_link ? FindLinkTargets(game_.GetRootPath(), settled_.patch_folder, program) : LinkTargets();
    const PatchVerdict verdict = JudgePatchRequest({
        .mode = settled_.mode,
        .locations = settled_.patch_url,
        .setup_url = game_.Info().setup_file_url,
        .from_link = options_.from_link,
        .folder = settled_.patch_folder,
        .program = program,
        .link = link.facts,
    });
    if (verdict == PatchVerdict::ForeignLocation)
        Log(L"Invalid patch URL");
    // A local caller can read the log; whoever made the link can't, and the player must see that it was refused.
    if (verdict != PatchVerdict::Accepted && options_.from_link)
        refusal_ = verdict;

    // The patch goes where the folder was judged to lead.
    if (verdict == PatchVerdict::Accepted && link.facts.folder)
        settled_.patch_folder = *link.facts.folder;
    return verdict == PatchVerdict::Accepted;
}

LaunchMode ModeResolver::ResolveManifestLaunch() const
{
    if (!game_.IsGameInstalled())
        return qel::ResolveManifestLaunch(false, std::nullopt);

    const std::optional<std::wstring> root = game_.GetRootPath();
    return qel::ResolveManifestLaunch(true, root ? std::optional(manifests_.IsStoredStale(options_.game_code, *root))
                                                 : std::nullopt);
}

LaunchMode ModeResolver::ResolveVersions()
{
    const CQELGameInfo& info = game_.Info();
    VersionState state{.reinstall_needed = game_.IsReinstallNeeded()};
    if (state.reinstall_needed)
        state.legacy_copy = HasQuirk(options_.game_code, GameQuirk::LegacyInstallSurvivesReinstall) &&
                            info.reinstall_version == 1 && RegisteredFileExists(info.registry_legacy_executable_key);
    else
        state.emergency_patch_needed = game_.IsEmergencyPatchNeeded();
    state.has_emergency_location = !info.emergency_patch_url.empty();

    switch (JudgeVersions(state))
    {
    case VersionVerdict::AsAsked:
        return settled_.mode;
    case VersionVerdict::EmergencyPatch:
        return LaunchMode::EmergencyPatch;
    case VersionVerdict::KeepLegacyCopy:
        return KeepLegacyCopy();
    case VersionVerdict::Reinstall:
        break;
    }
    reinstall_notice_ = true;
    return LaunchMode::Install;
}

/// Of two copies of the game, the one from before our launcher stays.
LaunchMode ModeResolver::KeepLegacyCopy()
{
    const std::optional<bool> removed =
        RegisteredFileExists(game_.ExpandRegRoot()) ? std::optional(confirm_uninstall_()) : std::nullopt;
    const LaunchMode mode = qel::ResolveLegacyCopy(removed);
    if (mode == LaunchMode::None)
        return mode;

    if (removed)
        game_.CreateShortcuts();
    game_.WriteReinstallVersion();
    return mode;
}

LaunchMode ModeResolver::ResolveRestore()
{
    const bool described = restore_.IsInitialized() && IsFolder(restore_.GetGameFolder());
    if (!described)
        Log(L"Game is not installed.");
    else if (restore_.IsRestorable())
        settled_.patch_url = restore_.GetRestoreUrl();
    return qel::ResolveRestore(described);
}

LaunchMode ModeResolver::ResolveLaunch()
{
    LaunchState state{.installed = game_.IsGameInstalled()};
    if (!state.installed)
        Log(L"Game is not installed.");

    // The file-list cache and the restore flag lie in the folder, so a folder that is gone finds neither.
    if (const std::optional<std::wstring> root = game_.GetRootPath();
        root && CLocaleManager::GetInstance().GetRegion() == Region::Korea)
    {
        if (const PatchCheckResult update = CheckPatchUpdateInTime(options_.game_code, *root); update.needed)
            state.update_location = update.GetPatchUrl();
        else
            state.flag = ReadRestoreFlag(options_.game_code, *root);
    }

    const LaunchResolution resolution = qel::ResolveLaunch(state);
    if (resolution.patch_url)
        settled_.patch_url = *resolution.patch_url;
    flagged_restore_ = resolution.flagged_restore;
    return resolution.mode;
}

} // namespace qel
