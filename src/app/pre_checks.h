#pragma once

#include "app/flows/run_context.h"
#include "foundation/base/failure.h"

namespace qel {

/// What the checks before the mode decided.
struct PreChecked
{
    Outcome outcome; ///< `Done` when the mode may run.
    bool reinstall_notice = false;
};

/// Starts the run's logging and reports, settles the mode that is due, and brings the modules that it needs up to
/// date. A link that may not do what it asks, or a module that can't be had, fails the run before its mode begins.
PreChecked RunPreChecks(RunContext& run);

/// Reports the steps of the mode that was asked for, before the checks changed it, as failed before it began, and
/// tells the player why.
void ReportPreChecksFailed(RunContext& run, LaunchMode asked, Failure failure);

} // namespace qel
