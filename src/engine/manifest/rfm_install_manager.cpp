#include "engine/manifest/rfm_install_manager.h"

#include "engine/install/install_size.h"
#include "engine/manifest/rfm_manifest.h"
#include "foundation/base/thread.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/report/log_reporter.h"

namespace qel {

bool RFMInstallManger::Prepare()
{
    if (!params_.manifest_pair || !FetchManifestWithin())
    {
        return Settle(Failure{.result = ErrorResult::ManifestUnavailable,
                              .stage = CQELLogReporter::GetInstance().GetStage(),
                              .code = ErrorCode::Install});
    }

    data_folder_ = GetLauncherDataFolder().value_or(std::wstring());
    if (prompts_)
        return PrepareWithPlayer();
    return ResumeUnfinishedInstall() || (UseDefaultFolder() && StartNewRecord());
}

/// The player waits for the windows meanwhile: past this, the size counts as unknown, as when the server can't be
/// asked, and the job fetches the manifest beside the install's window. False only when the server refused it.
bool RFMInstallManger::FetchManifestWithin()
{
    constexpr Milliseconds kLongestSilence = 10s;
    RFMManifest& current = params_.manifest_pair->current;
    using Body = std::shared_ptr<RFMManifestBody>;
    const std::optional<Body> fetched =
        RunWithin<Body>(kLongestSilence, [name = current.header.name, base = params_.download_locations]() -> Body {
            RFMManifest manifest;
            manifest.header.name = name;
            return manifest.Download(base) ? std::make_shared<RFMManifestBody>(std::move(manifest.body)) : nullptr;
        });
    if (!fetched)
        return true;
    if (!*fetched)
        return false;
    current.body = std::move(**fetched);
    return true;
}

bool RFMInstallManger::PrepareWithPlayer()
{
    SetupRequest request = MakeSetupRequest(WithSpaceMargin(params_.manifest_pair->current.body.files.TotalSize()), 0);
    request.is_local = false;

    SetupManager setup(request, game_, *prompts_);
    if (!Settle(setup.ConfirmTerms()))
        return false;

    if (ResumeUnfinishedInstall())
    {
        // Whether the player unticked the companion app the first time is no longer known.
        params_.install_companion = setup.State().companion_option && !setup.State().user_folder;
        return true;
    }

    if (!Settle(setup.ChooseFolders()))
        return false;

    params_.install_folder = setup.State().install_path;
    params_.install_companion = setup.State().companion_option;
    return StartNewRecord();
}

bool RFMInstallManger::ResumeUnfinishedInstall()
{
    if (data_folder_.empty())
        return false;

    std::wstring folder = params_.manifest_pair->GetStoredResumePathIfSameName(params_.game_code, data_folder_);
    if (!IsAbsolutePath(folder))
        return false;

    params_.install_folder = std::move(folder);
    params_.delete_target = false;
    return true;
}

bool RFMInstallManger::StartNewRecord()
{
    RFMManifestPair& pair = *params_.manifest_pair;
    pair.stored.Clear();
    pair.stored.header = {.name = pair.current.header.name, .resume_path = params_.install_folder};

    // If this run is killed, the record of another release's install must not be left to vouch for its files.
    return RFMManifest::DeleteFile(params_.game_code, data_folder_);
}

} // namespace qel
