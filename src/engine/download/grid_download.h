#pragma once

#include "engine/download/download.h"
#include "engine/grid/grid_events.h"

#include <optional>

namespace qel {

/// Has the grid download library fetch the files. While that runs, the companion app may pause and resume it.
class CGridDownload : public CQELDownload
{
public:
    explicit CGridDownload(std::wstring_view game_id);
    ~CGridDownload() override { CGridDownload::Stop(); }

    /// The library is told no checksums, so the files that have one are checked afterwards.
    bool DownloadFiles(const std::wstring& base_url, const std::wstring& folder, const std::vector<FileRecord>& files,
                       const DownloadOptions& options) override;

    /// Nothing is put in place, and applying the patch files is what checks them.
    bool Download(CPatchDownInfo& info, const std::wstring& install_folder, const DownloadOptions& options) override;

    void Stop() override;

private:
    bool Transfer(const std::wstring& base_url, const std::wstring& folder, const std::vector<FileRecord>& files);
    bool StartEngine();
    bool RunJob(GridJob* job, const std::wstring& base_url);

    const std::string job_name_;

    /// New for each transfer, and there for as long as the engine may call it.
    std::optional<GridEvents> events_;
};

} // namespace qel
