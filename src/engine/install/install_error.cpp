#include "engine/install/install_error.h"

#include "foundation/log/log_reporter.h"

namespace qel {

void ReportInstallError(const InstallError& error, bool is_local)
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    if (IsDiskFullError(error.sub_code))
        reporter.SetError(ErrorCode::DiskFull, error.code, error.sub_code);
    else if (error.code == ErrorResult::NotInstalled)
        reporter.SetError(ErrorCode::InstallIncomplete);
    else if (error.code == ErrorResult::RegisterUninstaller)
        reporter.SetError(ErrorCode::UninstallEntry);
    else if (is_local && (error.code == ErrorResult::SizeMismatch || error.code == ErrorResult::ChecksumMismatch))
        reporter.SetError(ErrorCode::DamagedPackage);
    else if (error.stage == Stage::Downloading)
        reporter.SetError(ErrorCode::Download, error.code, error.sub_code);
    else if (error.stage == Stage::InstallingPrerequisites)
        reporter.SetError(ErrorCode::Prerequisite, error.code, error.sub_code, error.text);
    else
        reporter.SetError(ErrorCode::Install, error.code, error.sub_code);
}

} // namespace qel
