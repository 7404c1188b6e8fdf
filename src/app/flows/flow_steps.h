#pragma once

#include "services/report/step.h"

namespace qel {

/// The steps by which one flow reports how its work, and then the game's start, went.
struct FlowSteps
{
    Step begun;
    Step done;
    Step ended; ///< Without an error, as when the player cancels.
    Step failed;

    Step stopped_by_maintenance;
    Step game_started;
    Step not_started;
    Step start_failed;
};

// clang-format off
#define QEL_FLOW_STEPS(flow) FlowSteps{                                                                                \
    Step::flow##Begun, Step::flow##Done, Step::flow##Ended, Step::flow##Failed, Step::flow##StoppedByMaintenance,      \
    Step::flow##GameStarted, Step::flow##NotStarted, Step::flow##StartFailed}
// clang-format on

constexpr FlowSteps kInstallSteps = QEL_FLOW_STEPS(Install);
constexpr FlowSteps kExplicitInstallSteps = QEL_FLOW_STEPS(ExplicitInstall);
constexpr FlowSteps kPatchSteps = QEL_FLOW_STEPS(Patch);
constexpr FlowSteps kEmergencyPatchSteps = QEL_FLOW_STEPS(EmergencyPatch);
constexpr FlowSteps kRestoreSteps = QEL_FLOW_STEPS(Restore);
constexpr FlowSteps kUpdateSteps = QEL_FLOW_STEPS(Update);

#undef QEL_FLOW_STEPS

constexpr FlowSteps kSetupSteps{
    Step::SetupBegun, Step::SetupDone,        Step::SetupEnded,      Step::SetupFailed,
    Step::None,       Step::SetupGameStarted, Step::SetupNotStarted, Step::SetupStartFailed};

} // namespace qel
