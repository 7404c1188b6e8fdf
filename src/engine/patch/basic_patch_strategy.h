#pragma once

#include "engine/download/download.h"
#include "engine/patch/patch_strategy.h"

namespace qel {

class LastFileBackup;

/// Brings a folder up to the file list of one location: checks the local files and the disks, then downloads and
/// applies patch files, in up to four attempts.
class CBasicPatchStrategy : public IPatchStrategyInterface
{
public:
    /// `params` must outlive the strategy.
    explicit CBasicPatchStrategy(const PatchParams& params);

    bool Run() override;
    ProgressInfo GetProgressInfo() const override;
    std::vector<SizeShortage> GetSizeList() const override { return account_.GetSizeList(); }
    FileListCache GetAppliedList() const override { return applied_list_; }

protected:
    const PatchParams& Params() const { return params_; }

    /// Makes the download object.
    bool Prepare();

    /// Given `info.base_url`, sets its folders and fetches its list.
    bool DownloadFileList(CPatchDownInfo& info) const;

    /// Patches, and then either applies the location's delete list or puts the last listed file back.
    /// When both succeed, the location's list is the one applied.
    bool PatchFromList(CPatchDownInfo& info);

    virtual bool DownloadPatchFiles(CPatchDownInfo& info);

private:
    bool ChooseFolders(CPatchDownInfo& info) const;
    void LoadManualPatchInfo(const CPatchDownInfo& info) const;
    bool Patch(CPatchDownInfo& info, LastFileBackup& backup);
    bool CheckPatchFiles(CPatchDownInfo& info);

    /// Leaves on `info`'s lists what the next attempt must fetch. False when no further attempt can help.
    bool AttemptPatchList(CPatchDownInfo& info);

    /// Adds to `failed` the entries that are still out of date. False when an error or a cancel stopped it.
    bool ApplyPatchFile(const CPatchDownInfo& info, std::vector<FileListEntry>& failed) const;

    const PatchParams& params_;
    std::wstring install_folder_;
    PatchSizeAccount account_;
    std::unique_ptr<CQELDownload> download_;
    uint64_t downloaded_bytes_ = 0;
    FileListCache applied_list_;
};

} // namespace qel
