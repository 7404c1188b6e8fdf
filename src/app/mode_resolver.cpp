#include "app/mode_resolver.h"

#include "engine/install/setup_location.h"
#include "engine/manifest/rfm_manifest.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "engine/patch/restore_info.h"
#include "foundation/files/file_system.h"
#include "foundation/files/path.h"
#include "foundation/locale/locale_manager.h"
#include "foundation/locale/text_ids.h"
#include "foundation/log/log.h"
#include "foundation/net/url.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/process.h"
#include "foundation/registry/registry.h"
#include "foundation/settings/settings.h"
#include "foundation/text/strings.h"
#include "games/special_games.h"
#include "windows/frames/extra_frame.h"

#include <algorithm>

namespace qel {
namespace {

bool RegisteredFileExists(std::wstring_view value_path)
{
    const std::optional<std::wstring> path = Registry::GetInstance().ReadValue(value_path).Text();
    return path && FileExists(*path);
}

} // namespace

bool IsOwnPatchLocation(std::wstring_view locations, std::wstring_view setup_url)
{
    const std::optional<Url> setup = ParseUrl(SetupLocation::Parse(setup_url).url);
    const std::wstring domain = ToLower(Trim(GetSetting(Setting::DownloadNetworkSuffix), L"./"));
    return std::ranges::all_of(SplitNonEmpty(locations, L";"), [&](std::wstring_view location) {
        const std::optional<Url> url = ParseUrl(location);
        return url && ((setup && url->host == setup->host) ||
                       (!domain.empty() && (L'.' + url->host).ends_with(L'.' + domain)));
    });
}

ModeResolver::ModeResolver(RunOptions& options, const CGame& game, RFMManifestPair& manifests, CRestoreInfo& restore,
                           std::function<bool()> confirm_uninstall)
    : options_(options), game_(game), manifests_(manifests), restore_(restore),
      confirm_uninstall_(std::move(confirm_uninstall))
{
}

void ModeResolver::ResolveMode()
{
    using enum LaunchMode;
    LaunchMode& mode = options_.mode;

    if ((mode == Launch || mode == Install || mode == Restore) && !PassesAgeGate())
        mode = None;
    if (!IsAcceptablePatch())
        mode = None;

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

bool ModeResolver::PassesAgeGate() const
{
    const uint8_t rating = game_.Info().age_rating;
    if (options_.age < 0 || rating <= options_.age)
        return true;

    CExtraFrame().ShowMessageBox(Format(LoadString(options_.age == 0 ? Text::AgeUnknown : Text::AgeTooLow), rating));
    return false;
}

bool ModeResolver::IsAcceptablePatch() const
{
    // A restore that finds no location of its own falls back on the command line's.
    const bool uses_location = options_.mode == LaunchMode::Patch || options_.mode == LaunchMode::Restore;
    if (uses_location && !IsOwnPatchLocation(options_.patch_url, game_.Info().setup_file_url))
    {
        Log(L"Invalid patch URL");
        return false;
    }
    if (!options_.from_link)
        return true;

    const std::optional<std::wstring> root = game_.GetRootPath();
    const auto is_the_games = [&](const std::wstring& path) {
        return root && IsAbsolutePath(path) && IsSameOrInsideFolder(path, *root);
    };
    // A batch file would hand the whole command to the command interpreter.
    const std::wstring program = GetCommandProgram(options_.patch_command);
    if ((options_.patch_folder.empty() || is_the_games(options_.patch_folder)) &&
        (options_.patch_command.empty() || (is_the_games(program) && IsWindowsProgram(program))))
        return true;

    Log(L"A link names a patch folder outside the game, or a command that is no program of the game");
    return false;
}

LaunchMode ModeResolver::ResolveManifestLaunch() const
{
    if (!game_.IsGameInstalled())
        return LaunchMode::Install;

    // Without a folder to compare with, the patch finds out what is there.
    const std::optional<std::wstring> root = game_.GetRootPath();
    return !root || manifests_.IsStoredStale(options_.game_code, *root) ? LaunchMode::Patch : LaunchMode::Launch;
}

LaunchMode ModeResolver::ResolveVersions()
{
    const CQELGameInfo& info = game_.Info();
    if (game_.IsReinstallNeeded())
    {
        if (HasQuirk(options_.game_code, GameQuirk::LegacyInstallSurvivesReinstall) && info.reinstall_version == 1 &&
            RegisteredFileExists(info.registry_legacy_executable_key))
            return KeepLegacyInstall();
    }
    else if (!game_.IsEmergencyPatchNeeded())
    {
        return options_.mode;
    }
    else if (!info.emergency_patch_url.empty())
    {
        return LaunchMode::EmergencyPatch;
    }

    reinstall_notice_ = true;
    return LaunchMode::Install;
}

/// Of two copies of the game, the one from before our launcher stays.
LaunchMode ModeResolver::KeepLegacyInstall()
{
    if (RegisteredFileExists(game_.ExpandRegRoot()))
    {
        if (!confirm_uninstall_())
            return LaunchMode::None;
        game_.CreateShortcuts();
    }
    game_.WriteReinstallVersion();
    return LaunchMode::Launch;
}

LaunchMode ModeResolver::ResolveRestore()
{
    if (!restore_.IsInitialized() || !IsFolder(restore_.GetGameFolder()))
    {
        Log(L"Game is not installed.");
        return LaunchMode::Install;
    }

    if (restore_.IsRestorable())
        options_.patch_url = restore_.GetRestoreUrl();
    return LaunchMode::Restore;
}

LaunchMode ModeResolver::ResolveLaunch()
{
    const bool installed = game_.IsGameInstalled();
    if (!installed)
        Log(L"Game is not installed.");

    // The file-list cache and the restore flag lie in the folder, so a folder that is gone finds neither.
    if (const std::optional<std::wstring> root = game_.GetRootPath();
        root && CLocaleManager::GetInstance().GetRegion() == Region::Korea)
    {
        if (const PatchCheckResult update = CheckPatchUpdate(options_.game_code, *root); update.needed)
        {
            options_.patch_url = update.GetPatchUrl();
            return LaunchMode::Update;
        }
        if (const RestoreFlag flag = ReadRestoreFlag(options_.game_code, *root); flag.kind != RestoreKind::None)
        {
            options_.patch_url = flag.restore_url;
            flagged_restore_ = true;
            return flag.kind == RestoreKind::LaunchFailed ? LaunchMode::Restore : LaunchMode::Update;
        }
    }
    return installed ? LaunchMode::Launch : LaunchMode::Install;
}

} // namespace qel
