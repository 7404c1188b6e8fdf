#pragma once

#include "app/flows/flow_report.h"

namespace qel {

/// Installs and starts the companion app as a game of its own, and tells it which game the player asked for. Failing
/// that, the game's page opens in the browser.
class CompanionFlow
{
public:
    /// `run` must outlive the flow. The run then serves the companion app in place of the game.
    explicit CompanionFlow(RunContext& run) : run_(run) {}

    Outcome Run();

private:
    Outcome InstallAndStart();
    Outcome InstallCompanion();

    RunContext& run_;
};

} // namespace qel
