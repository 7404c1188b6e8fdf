#pragma once

#include "app/flows/run_context.h"
#include "foundation/base/failure.h"

namespace qel {

/// How a run ended, as its end judged it.
struct RunEnd
{
    bool succeeded = false; ///< Its mode did its work, or another run has taken it over.
    bool handed_over = false;
    bool keeps_log = false; ///< Its log tells a failure.
};

/// The one place where every run that got as far as its checks ends, and sees its outcome. A failure that nobody has
/// told yet is told here, in the summary of its kind, and goes to the log; a run that failed keeps its log, however it
/// failed. While a window can still be shown.
RunEnd TellRunEnd(RunContext& run, const Outcome& outcome);

/// Closes the run's log, and removes it unless the run keeps it.
void CloseRunLog(const RunEnd& end);

} // namespace qel
