#include "app/provider/provider_work.h"

#include "engine/facade/job_facades.h"
#include "engine/facade/job_objects.h"
#include "engine/install/web_installer.h"
#include "engine/job/job_state.h"
#include "engine/patch/patch_update.h"
#include "foundation/base/com.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/registry/registry.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel::provider {
namespace {

std::optional<std::wstring> ChooseInstallFolder(const CGame& game, const wchar_t* install_root)
{
    if (!install_root)
        return game.GetInstallPath();

    // The install empties this folder, so it must never come out as the root itself.
    const std::optional<std::wstring> name = game.InstallFolderName();
    if (!name || !IsAbsolutePath(install_root))
        return std::nullopt;
    return NormalizePath(JoinPath(install_root, *name));
}

bool RunInBackgroundMode(const PatchParams& params)
{
    // Entering fails on a thread that the host has already put there; such a thread stays there.
    const bool entered = SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    const bool patched = RunPatchJob(params);
    if (entered)
        SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_END);
    return patched;
}

} // namespace

std::optional<CGame> LoadGame(uint32_t game_code, GameInfoSource source)
{
    CGame game;
    if (!game.LoadGameInfo(game_code, source))
        return std::nullopt;

    Registry::GetInstance().ResolveRoot(game.Info().registry_root_key);
    return game;
}

std::wstring FindDownloadFolder()
{
    const std::optional<std::wstring> registered = GetDownloadLibraryFolder(LoadString(Text::CompanyName));
    return registered ? *registered : GetDownloadFolderPath();
}

std::wstring FindInstallWorkFolder(const CGame& game, HANDLE cancel)
{
    return qel::FindInstallWorkFolder(game, FindDownloadFolder(), cancel);
}

std::optional<InstallParams> MakeInstallParams(const CGame& game, const wchar_t* install_root)
{
    const std::optional<std::wstring> folder = ChooseInstallFolder(game, install_root);
    if (!folder || folder->empty())
        return std::nullopt;

    const CQELGameInfo& info = game.Info();
    InstallParams params;
    params.game_code = game.GameCode();
    params.install_type = InstallType::Web;
    params.install_folder = *folder;
    params.download_locations = info.setup_file_url;
    params.download_folder = FindDownloadFolder();
    params.shared_root_folder = GetSharedRootFolder(LoadString(Text::CompanyName)).value_or(std::wstring());
    params.language = LoadString(Text::LocaleCode);
    params.shortcut_target = info.shortcut_default_target;
    params.use_qel_uninstall = info.Has(GameFlag::UseQelUninstall);
    params.delete_target = !info.Has(GameFlag::NotDeleteTargetPath);
    return params;
}

void InstallGame(const CGame& game, const InstallParams& params, bool drop_earlier_download)
{
    const ComApartment com;
    // Here rather than on the host's thread, which would wait for the server; a stop ends the wait, and then the job.
    if (drop_earlier_download)
        DeleteFolderTree(FindInstallWorkFolder(game, Job().CancelEvent()));
    if (!CQELInstallObject::GetInstance().StartInstall(params))
        return;

    if (const std::optional<CGame> game = LoadGame(params.game_code, GameInfoSource::CacheFirst))
    {
        game->WriteReinstallVersion();
        game->WriteEmergencyPatchVersion();
    }
}

bool PatchGame(uint32_t game_code)
{
    const std::optional<CGame> game = LoadGame(game_code);
    const std::optional<std::wstring> root = game ? game->GetRootPath() : std::nullopt;
    const std::wstring location = root ? QueryPatchUrl(game_code) : std::wstring();
    if (location.empty())
        return false;

    const PatchParams params{.game_code = game_code,
                             .job_kind = JobKind::Patch,
                             .patch_type = PatchType::FoundAtLaunch,
                             .locale_value = CLocaleManager::GetInstance().GetLocale().value,
                             .install_folder = *root,
                             .download_locations = location,
                             .download_folder = JoinPath(*root, L"Download"),
                             .registry_root_key = game->Info().registry_root_key,
                             .game_id = game->Info().game_id};
    if (!RunInBackgroundMode(params))
        return false;

    StorePatchUrl(game_code, location, *root, CQELPatchObject::GetInstance().GetAppliedList());
    return true;
}

} // namespace qel::provider
