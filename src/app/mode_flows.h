#pragma once

#include "app/flows/run_context.h"
#include "foundation/base/failure.h"

namespace qel {

/// Runs the flow of the mode that the run has settled on. A mode without a flow of its own ends.
Outcome RunModeFlow(RunContext& run);

} // namespace qel
