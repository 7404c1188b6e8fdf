#include "engine/manifest/rfm_installer.h"

#include "engine/job/job_state.h"
#include "engine/manifest/rfm_pipeline.h"
#include "foundation/files/file_system.h"

namespace qel {

bool RFMInstaller::Install()
{
    const std::wstring& folder = params_.install_folder;
    if (folder.empty())
        return FailWithoutInstallFolder();
    if (!params_.manifest_pair)
        return Job().Fail(ErrorResult::BadParameter);

    // A manifest that the server was slow to give before the folders' window is fetched here, beside the install's.
    RFMManifestPair& pair = *params_.manifest_pair;
    if (pair.current.body.files.empty() && !pair.current.Download(params_.download_locations, Job().Transfer()))
        return Job().Fail(ErrorResult::ManifestUnavailable);
    if (pair.current.body.files.empty() || NamesLauncherFile(pair.current.body.files, params_.game_code))
        return Job().Fail(ErrorResult::BadList);

    // The record of an earlier install goes first: it must not outlive any of the files that it vouches for.
    if (!RFMManifest::DeleteFile(params_.game_code, folder))
        return Job().Fail(ErrorResult::WriteFile, GetLastError());

    DeleteRootPath();
    CreateFolderPathSecure(folder);
    return RFMPipeline(pair, params_.download_locations, folder, RFMPipeline::Deltas::Ignore).RunInstall();
}

} // namespace qel
