#include "engine/managers/rfm_install_manager.h"

#include "engine/install/install_size.h"
#include "engine/manifest/rfm_manifest.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/report/log_reporter.h"

namespace qel {

bool RFMInstallManger::Prepare()
{
    if (!params_.manifest_pair)
    {
        return Settle(Failure{.result = ErrorResult::ManifestUnavailable,
                              .stage = CQELLogReporter::GetInstance().GetStage(),
                              .code = ErrorCode::Install});
    }

    manifest_ = Pending<Fetched>::Start(
        [name = params_.manifest_pair->current.header.name, base = params_.download_locations]() -> Fetched {
            RFMManifest manifest;
            manifest.header.name = name;
            if (!manifest.Download(base))
                return {};
            const uint64_t required = WithSpaceMargin(manifest.body.files.TotalSize());
            return {std::make_shared<RFMManifestBody>(std::move(manifest.body)), {.required_bytes = required}};
        });
    sizes_ = SizesToCome(*manifest_, std::function([](const Fetched& fetched) { return fetched.sizes; }));

    data_folder_ = GetLauncherDataFolder().value_or(std::wstring());
    if (prompts_)
        return PrepareWithPlayer();
    return ResumeUnfinishedInstall() || (UseDefaultFolder() && StartNewRecord());
}

void RFMInstallManger::Install()
{
    if (!sizes_.WaitSettled(CancelEvent()))
        return; // cancelled
    if (!TakeFetchedManifest())
    {
        return Fail({.result = ErrorResult::ManifestUnavailable,
                     .stage = CQELLogReporter::GetInstance().GetStage(),
                     .code = ErrorCode::Install});
    }
    PhasedInstallManager::Install();
}

/// False when the server refused the manifest.
bool RFMInstallManger::TakeFetchedManifest()
{
    const std::optional<Fetched> fetched = manifest_ ? manifest_->Peek() : std::nullopt;
    if (!fetched)
        return true;
    if (!fetched->body)
        return false;
    params_.manifest_pair->current.body = std::move(*fetched->body);
    return true;
}

bool RFMInstallManger::PrepareWithPlayer()
{
    SetupRequest request = MakeSetupRequest(sizes_);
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
    return ChooseFolders(setup);
}

bool RFMInstallManger::TakeFolders(const SetupManager& setup)
{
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
