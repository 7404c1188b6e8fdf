#pragma once

#include "engine/job/progress_info.h"
#include "games/job_params.h"

#include <memory>

namespace qel {

/// Carries out one install job, on the caller's thread. Stages, counts and errors go to the job state.
class CQELInstaller
{
public:
    /// `params` must outlive the installer.
    explicit CQELInstaller(const InstallParams& params);
    virtual ~CQELInstaller() = default;

    virtual bool Install() = 0;

    /// The statistics of the install's download, if it had one.
    virtual ProgressInfo GetProgressInfo() const { return {}; }

protected:
    /// Empties the install folder, when the job asks for that.
    void DeleteRootPath() const;

    const InstallParams& params_;

    /// Receives the downloads. At first the user's temporary folder.
    std::wstring data_folder_;
};

/// Deletes the job's install folder with all in it; what resists stays, to be overwritten. False, with nothing
/// deleted, when it holds the setup package, the download folder or `also_keep`.
bool EmptyInstallFolder(const InstallParams& params, const std::wstring& also_keep = {});

/// Logs the free space and the file system of the drive that `path` is on.
void LogTargetDriveInfo(const std::wstring& path);

} // namespace qel
