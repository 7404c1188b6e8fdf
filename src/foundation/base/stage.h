#pragma once

#include <cstdint>

namespace qel {

/// What a run or a job is busy with. Stages are multiples of 1,000, so that one number can show a stage and the result
/// of an error in it. External engines report stages of their own: any number may turn up.
enum class Stage : uint32_t
{
    None = 0,
    Starting = 10000,
    Installing = 11000,
    InstallFinished = 12000,
    InstallFailed = 13000,
    InstallingLauncher = 14000,
    ReadingCabinetInfo = 15000,
    DeletingInstallFolder = 17000,
    ShowingTerms = 18000,
    ChoosingFolder = 19000,
    ConfirmingFolder = 20000,
    InstallingPrerequisites = 21000,
    RegisteringUninstaller = 22000,
    RegisteringGame = 23000,
    CopyingLauncher = 24000,
    PatchFinished = 31000,
    PatchFailed = 32000,
    FileListDownloaded = 33000,
    CheckingFiles = 34000,
    DiskShortage = 37000,
    Cancelled = 42000,
    Downloading = 43000,
    Applying = 44000,
    CheckingRequirements = 45000,
    StartingGame = 47000,
    PreChecksFailed = 48000,
    Verifying = 50000,
    LoggingIn = 72000,
    HandedToRunningGame = 81000,
    GameInfoLoaded = 82000,
};

} // namespace qel
