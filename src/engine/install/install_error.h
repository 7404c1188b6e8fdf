#pragma once

#include "engine/job/job_error.h"

#include <string>

namespace qel {

/// An install's last error. A step that doesn't end the install may leave one too.
struct InstallError
{
    Stage stage = Stage::None;
    ErrorResult code = ErrorResult::None;

    /// As a rule a Windows error.
    uint64_t sub_code = 0;

    std::wstring text;
};

/// Records `error` with the reporter, under the error code that tells the player most. For a local install, a part
/// that doesn't match its list means a damaged package rather than a bad download.
void ReportInstallError(const InstallError& error, bool is_local);

} // namespace qel
