#pragma once

#include <cstdint>

namespace qel {

/// The milestones of a run, as the report service and the companion app know them.
/// "Ended" and "NotStarted" mean that the goal wasn't reached although nothing failed, as when the player cancels.
enum class Step : uint32_t
{
    None = 0,
    LoginAttemptFailed = 99,
    LocalServerFailed = 201,

    LaunchStoppedByMaintenance = 301,
    LaunchGameStarted = 1,
    LaunchStartFailed = 5,
    LaunchNotStarted = 61,

    // An install on the way to a launch.
    InstallBegun = 10,
    InstallWindowShown = 11,
    InstallDone = 12,
    InstallEnded = 13,
    InstallFailed = 14,
    InstallDoneWithoutLaunch = 19,
    InstallStoppedByMaintenance = 302,
    InstallGameStarted = 2,
    InstallStartFailed = 6,
    InstallNotStarted = 62,

    // An install that was asked for as such.
    ExplicitInstallBegun = 30,
    ExplicitInstallWindowShown = 31,
    ExplicitInstallDone = 32,
    ExplicitInstallEnded = 33,
    ExplicitInstallFailed = 34,
    ExplicitInstallDoneWithoutLaunch = 39,
    ExplicitInstallStoppedByMaintenance = 304,
    ExplicitInstallGameStarted = 35,
    ExplicitInstallStartFailed = 36,
    ExplicitInstallNotStarted = 64,

    // An install from a setup package.
    SetupBegun = 50,
    SetupWindowShown = 51,
    SetupDone = 52,
    SetupEnded = 53,
    SetupFailed = 54,
    SetupGameStarted = 55,
    SetupStartFailed = 56,
    SetupNotStarted = 66,

    PatchBegun = 20,
    PatchJobStarted = 21,
    PatchDone = 22,
    PatchEnded = 23,
    PatchFailed = 24,
    PatchStoppedByMaintenance = 303,
    PatchGameStarted = 3,
    PatchStartFailed = 7,
    PatchNotStarted = 63,

    EmergencyPatchBegun = 40,
    EmergencyPatchJobStarted = 41,
    EmergencyPatchDone = 42,
    EmergencyPatchEnded = 43,
    EmergencyPatchFailed = 44,
    EmergencyPatchStoppedByMaintenance = 305,
    EmergencyPatchGameStarted = 4,
    EmergencyPatchStartFailed = 8,
    EmergencyPatchNotStarted = 65,

    // A patch that a launch found to be due.
    UpdateBegun = 1020,
    UpdateJobStarted = 1021,
    UpdateDone = 1022,
    UpdateEnded = 1023,
    UpdateFailed = 1024,
    UpdateStoppedByMaintenance = 1028,
    UpdateGameStarted = 1025,
    UpdateStartFailed = 1026,
    UpdateNotStarted = 1027,

    RestoreBegun = 1000,
    RestoreJobStarted = 1001,
    RestoreDone = 1002,
    RestoreEnded = 1003,
    RestoreFailed = 1004,
    RestoreStoppedByMaintenance = 1008,
    RestoreGameStarted = 1005,
    RestoreStartFailed = 1006,
    RestoreNotStarted = 1007,

    RecoverBegun = 1010,
    RecoverDone = 1012,
    RecoverEnded = 1013,
    RecoverFailed = 1014,

    UninstallBegun = 81,
    UninstallDone = 82,
    UninstallEnded = 83,
    UninstallFailed = 84,

    // An install and launch on behalf of the companion app.
    CompanionBegun = 1030,
    CompanionGameStarted = 1032,
    CompanionNotStarted = 1033,
    CompanionFailed = 1034,
};

} // namespace qel
