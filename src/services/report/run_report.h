#pragma once

#include "foundation/base/failure.h"
#include "foundation/log/progress_report.h"
#include "services/report/error_info.h"
#include "services/report/step.h"

#include <optional>

namespace qel {

/// What a run has done so far: the content of its next report.
struct RunReport
{
    uint32_t game_code = 0;
    std::wstring serial;
    std::wstring hardware_id;
    std::wstring sid;
    std::wstring hand_off;
    std::wstring position;
    std::optional<uint32_t> resume_mode;
    Step step = Step::None;
    Stage stage = Stage::Starting;
    uint32_t seconds = 0;
    std::optional<Failure> error; ///< Sends the log along, and says what failed.
    std::optional<ProgressReport> download;
};

/// The version texts of the launcher's own files; empty for one that can't be read.
struct LauncherVersions
{
    std::wstring exe;
    std::wstring dll;
    std::wstring resource;

    static LauncherVersions Read();
};

/// Tells the report service of a step, and blocks until it has answered. With an error, `log` goes along, and without a
/// log nothing is sent then. Failures are silent.
void SendRunReport(const RunReport& report, const LauncherVersions& versions, std::wstring_view log);

} // namespace qel
