#pragma once

#include "app/flows/flow_report.h"

namespace qel {

/// Installs and starts the companion app as a game of its own, and tells it which game the player asked for. Failing
/// that, the game's page opens in the browser.
class CompanionFlow
{
public:
    /// `run` must outlive the flow, which serves the companion app in a run of its own beside it: the run's own
    /// options stay as they were asked.
    explicit CompanionFlow(RunContext& run);

    Outcome Run();

private:
    Outcome InstallAndStart();
    Outcome InstallCompanion();

    RunContext& run_;
    RunContext companion_;
};

} // namespace qel
