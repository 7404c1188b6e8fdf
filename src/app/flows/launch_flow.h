#pragma once

#include "app/flows/flow_report.h"

namespace qel {

/// Starts the installed game. A game whose program is broken is restored by a new run, where it can be.
class LaunchFlow
{
public:
    /// `run` must outlive the flow.
    explicit LaunchFlow(RunContext& run) : run_(run) {}

    /// `Done` only when the game started.
    Outcome Run();

private:
    bool RestartToRestore();

    RunContext& run_;
};

/// Registers a game whose files are there but whose records are gone, then starts the launcher again for it unless
/// the run is silent.
Outcome RunRecoverFlow(RunContext& run);

} // namespace qel
