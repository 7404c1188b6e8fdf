#include "app/mode_flows.h"

#include "app/flows/companion_flow.h"
#include "app/flows/flow_report.h"
#include "app/flows/install_flow.h"
#include "app/flows/launch_flow.h"
#include "app/flows/patch_flow.h"
#include "app/flows/setup_flow.h"
#include "app/machine_registration.h"

namespace qel {

Outcome RunModeFlow(RunContext& run)
{
    switch (run.settled.mode)
    {
    case LaunchMode::Launch:
        return LaunchFlow(run).Run();
    case LaunchMode::Install:
        return InstallFlow(run).Run();
    case LaunchMode::Uninstall:
        return UninstallGame(run);
    case LaunchMode::Patch:
        return PatchFlow(run).RunPatch();
    case LaunchMode::EmergencyPatch:
        return PatchFlow(run).RunEmergencyPatch();
    case LaunchMode::Restore:
        return PatchFlow(run).RunRestore();
    case LaunchMode::Recover:
        return RunRecoverFlow(run);
    case LaunchMode::Update:
        return PatchFlow(run).RunUpdate();
    case LaunchMode::Setup:
        return SetupFlow(run).Run();
    case LaunchMode::RegisterMachine:
        // The page that asked reads the result; the player is shown nothing.
        return RegisterMachine(run.options.register_token) ? Outcome::Done() : Outcome::Ended();
    case LaunchMode::CompanionLaunch:
        return CompanionFlow(run).Run();
    default:
        return Outcome::Ended();
    }
}

} // namespace qel
