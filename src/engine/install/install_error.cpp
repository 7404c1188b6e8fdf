#include "engine/install/install_error.h"

#include "foundation/log/log_reporter.h"

namespace qel {

void ReportInstallError(const InstallError& error, bool is_local)
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    const bool is_disk_full = std::in_range<int32_t>(error.sub_code) &&
                              JobFailure{.sub_code = static_cast<int32_t>(error.sub_code)}.IsDiskFull();

    if (is_disk_full)
        reporter.SetError(ErrorCode::DiskFull, error.code, error.sub_code);
    else if (error.code == JobError::NotInstalled)
        reporter.SetError(ErrorCode::InstallIncomplete);
    else if (error.code == JobError::RegisterUninstaller)
        reporter.SetError(ErrorCode::UninstallEntry);
    else if (is_local && (error.code == JobError::SizeMismatch || error.code == JobError::ChecksumMismatch))
        reporter.SetError(ErrorCode::DamagedPackage);
    else if (error.stage == Stage::Downloading)
        reporter.SetError(ErrorCode::Download, error.code, error.sub_code);
    else if (error.stage == Stage::InstallingPrerequisites)
        reporter.SetError(ErrorCode::Prerequisite, error.code, error.sub_code, error.text);
    else
        reporter.SetError(ErrorCode::Install, error.code, error.sub_code);
}

} // namespace qel
