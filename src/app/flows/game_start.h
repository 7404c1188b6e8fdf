#pragma once

#include "app/flows/flow_steps.h"
#include "app/flows/run_context.h"
#include "foundation/base/failure.h"
#include "foundation/process/launch_arguments.h"

namespace qel {

/// Starts the installed game with the run's token, logging the player in first where the token asks for it.
/// `Ended` when the player gave up on the way.
Outcome StartGame(RunContext& run);

/// After a flow's work: starts the game unless it is closed for maintenance, and reports how that went.
void StartAfterMaintenanceGate(RunContext& run, const FlowSteps& steps);

LaunchArguments MakeLaunchArguments(const RunContext& run, std::wstring passport);

} // namespace qel
