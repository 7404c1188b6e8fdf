#pragma once

#include "foundation/base/failure.h"
#include "games/job_params.h"

namespace qel {

/// Copies the launcher's files from the job's package to their places, but never over a newer version. `error` is also
/// set by a fault that is put up with, such as a firewall that refuses. Needs COM.
bool InstallLauncherFiles(const InstallParams& params, Failure& error);

} // namespace qel
