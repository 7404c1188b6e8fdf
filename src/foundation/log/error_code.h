#pragma once

#include <cstdint>

namespace qel {

/// What failed, as the player and the report service are told. docs/errors.md describes each.
enum class ErrorCode : int32_t
{
    None = 0,
    Initialization = -10,
    TermsUnavailable = -15,
    ExecutableRecords = -18,
    NotInstalled = -20,
    GameFileMissing = -21,
    GameStart = -30,
    LoginUnreachable = -32,
    LoginRefused = -34,
    OneTimeCode = -35,
    Install = -40,
    UninstallEntry = -42,
    InstallIncomplete = -43,
    InstallRecords = -44,
    Prerequisite = -45,
    DamagedPackage = -46,
    Patch = -50,
    PatchFolder = -51,
    RestoreFolder = -53,
    RestoreLocation = -54,
    GameFolderMissing = -55,
    Download = -60,
    DiskFull = -61,
    Uninstall = -70,
    Recover = -80,
    UnstableDisk = -90,
};

/// WinINet's error numbers begin here. A download's detail below it is an HTTP status, or 0.
constexpr uint64_t kFirstInternetError = 12000;

/// Says more exactly what an `ErrorCode` means. The engine's `JobError`s share these numbers and are recorded as they
/// are.
enum class ErrorResult : uint32_t
{
    None = 0,
    CreateProcess = 104,
    ShellExecute = 108,
    RemoteFileInvalid = 208, ///< With a detail below `kFirstInternetError`, the server answered: its file is at fault.
    DownloadLibraries = 218,
    LoginRefused = 604,
    OneTimeCode = 606,
    ExecutableNotFound = 701,
    GameStillRunning = 702,
    RootPathTooShort = 703,
    EngineMode = 901,
    ExecutableRecords = 907,
    SharedRootNotFound = 911,
    SharedRootNotWritten = 912,
    GameFolderMissing = 920,
    PackagePartMissing = 921,
    ExtensionModules = 922,
    UnsupportedArchitecture = 929,
    ManifestUnavailable = 930,
};

} // namespace qel
