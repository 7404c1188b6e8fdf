#include "engine/manifest/rfm_patcher.h"

#include "engine/job/job_state.h"
#include "engine/manifest/rfm_pipeline.h"
#include "foundation/files/file_system.h"
#include "foundation/text/path.h"

namespace qel {

RFMPatcher::RFMPatcher(const PatchParams& params) : params_(params), pair_(*params.manifest_pair) {}

bool RFMPatcher::Run()
{
    if (!FetchManifests())
        return Job().Fail(ErrorResult::ManifestUnavailable);

    Job().SetStageAndReset(Stage::FileListDownloaded);
    if (params_.install_folder.empty())
        return FailWithoutInstallFolder();

    // A release without files would make all of them obsolete.
    if (pair_.current.body.files.empty() || NamesLauncherFile(pair_.current.body.files, params_.game_code))
        return Job().Fail(ErrorResult::BadList);

    if (pair_.stored.body.files.empty() && !RebuildStoredFromLocalFiles())
        return false;
    if (!WriteFiles())
        return false;

    RemoveObsoleteFiles();
    return true;
}

/// On the job's worker, while the window shows: only the server knows the release, and it may be slow to tell.
bool RFMPatcher::FetchManifests()
{
    Job().SetStage(Stage::Starting);
    const TransferOptions transfer = Job().Transfer();
    if (pair_.current.body.files.empty() && !pair_.current.Download(params_.download_locations, transfer))
        return false;

    // Without a delta manifest, whole objects will do.
    pair_.AdoptCurrentName();
    pair_.current.DownloadVersion(params_.download_locations, pair_.stored, transfer);
    return true;
}

bool RFMPatcher::RebuildStoredFromLocalFiles()
{
    RFMFileTable found;
    for (const RFMFile& target : pair_.current.body.files)
    {
        const std::wstring path = JoinPath(params_.install_folder, target.name);
        RemoveTemporaryFiles(path);
        if (RFMFile file{target.key, target.name}; HashLocalFile(path, file))
        {
            file.hash = ComputeFileHash(file.objects);
            found.Put(std::move(file));
        }

        // Half a record would have the next run download the other half.
        if (!Job().ShouldContinue())
            return false;
    }
    pair_.stored.body.files = std::move(found);
    return true;
}

bool RFMPatcher::WriteFiles()
{
    for (const RFMPipeline::Deltas deltas : {RFMPipeline::Deltas::Use, RFMPipeline::Deltas::Ignore})
    {
        RFMPipeline pipeline(pair_, params_.download_locations, params_.install_folder, deltas);
        if (!pipeline.RunPatch(params_.game_code))
            return false;
        if (!pipeline.HasRejectedDeltas())
            break;
    }
    return true;
}

void RFMPatcher::RemoveObsoleteFiles()
{
    for (const std::wstring& name : ListRemovedFiles(pair_))
    {
        const std::wstring path = JoinPath(params_.install_folder, name);
        RemoveFile(path);
        pair_.stored.body.files.Remove(name);

        // The release may use the name of one of its temporary files for a file of its own.
        for (const wchar_t* suffix : {kWholeSuffix, kDeltaSuffix})
        {
            if (!pair_.current.body.files.Find(name + suffix))
                RemoveFile(path + suffix);
        }
    }
}

} // namespace qel
