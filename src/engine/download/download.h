#pragma once

#include "engine/job/job_state.h"
#include "engine/job/progress_info.h"
#include "engine/lists/patch_down_info.h"
#include "games/job_params.h"

#include <memory>

namespace qel {

struct DownloadOptions
{
    /// A file that has no checksum is kept when its size and time are the server's.
    bool check_local_files = false;

    Milliseconds timeout = kDownloadTimeout;

    static DownloadOptions For(const PatchParams& params) { return {.check_local_files = params.locale_value != 0}; }
};

/// Fetches what a job needs, on the caller's thread. It counts the job's done bytes, records the job's error, and
/// stops when the job is cancelled.
class CQELDownload
{
public:
    /// The object for the job's download type.
    static std::unique_ptr<CQELDownload> Create(JobKind kind, const PatchParams& params);

    virtual ~CQELDownload() = default;

    /// Fetches each record's name from under `base_url` to the same name under `folder`. The first failure ends it.
    virtual bool DownloadFiles(const std::wstring& base_url, const std::wstring& folder,
                               const std::vector<FileRecord>& files, const DownloadOptions& options) = 0;

    /// Fetches the patch files of `info` into its download folder. It may instead inflate a whole file straight into
    /// `install_folder`; that entry's kind becomes `PatchKind::InPlace`.
    virtual bool Download(CPatchDownInfo& info, const std::wstring& install_folder, const DownloadOptions& options) = 0;

    /// Lets go of what the object keeps between transfers. It interrupts nothing: cancelling the job does that.
    virtual void Stop() = 0;

    /// The statistics of the last transfer.
    const ProgressInfo& GetProgressInfo() const { return statistics_; }

protected:
    ProgressInfo statistics_;
};

} // namespace qel
