#pragma once

#include "app/flows/run_context.h"
#include "foundation/base/failure.h"

namespace qel {

// The launcher's own files and the modules that a mode depends on, brought up to date before the mode runs.

/// A setup run brings its own launcher, and an uninstall has no use for a newer one.
bool MaintainsLauncher(const RunOptions& options);

/// True when that host has taken the run over.
bool HandOverTo64BitHost(const RunOptions& options);

void UpdateHost(const RunOptions& options);
void UpdateWebViewPack(const RunOptions& options);

/// The download library and the installer engine that the mode needs. Sets `run.download_type` to the grid's when
/// that is there. A failure is the install's.
std::optional<Failure> UpdateExternalModules(RunContext& run);

} // namespace qel
