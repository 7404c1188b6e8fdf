#pragma once

#include "app/flows/install_flow.h"

namespace qel {

/// A setup program's run: installs from its package or the web, or applies its manual patch, and may then offer the
/// game's start.
class SetupFlow
{
public:
    /// `run` must outlive the flow, and be a setup run's.
    explicit SetupFlow(RunContext& run) : run_(run), install_(run) {}

    Outcome Run();

private:
    Outcome RunPackageInstall();
    Outcome RunWebInstall();
    Outcome RunManualPatch();

    /// How the game's start went; empty when that wasn't offered or the player declined.
    std::optional<Outcome> OfferStart();

    RunContext& run_;
    InstallFlow install_;
};

} // namespace qel
