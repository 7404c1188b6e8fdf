#include "engine/install/install_error.h"

#include "services/report/log_reporter.h"

namespace qel {

void ReportInstallError(const InstallError& error, bool is_local)
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    const ErrorCode code = ReportedErrorCode(error.stage, error.code, error.sub_code, ErrorCode::Install, is_local);
    if (!TakesDetails(code))
        reporter.SetError(code);
    else if (code == ErrorCode::Prerequisite)
        reporter.SetError(code, error.code, error.sub_code, error.text);
    else
        reporter.SetError(code, error.code, error.sub_code);
}

} // namespace qel
