#pragma once

#include "foundation/base/win32.h" // first, so that names like CreateFile mean the same everywhere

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

/// Says more exactly what an `ErrorCode` means: what failed, as the launcher and its engine record it. The numbers are
/// shown to the player and reported: they never change. docs/errors.md describes each.
enum class ErrorResult : int32_t
{
    None = 0,

    // Files and programs. The detail is the Windows error.
    CreateFile = 101, ///< Also for a list or a game file that exists and will not open.
    ReadFile = 102,
    WriteFile = 103,
    CreateProcess = 104, ///< The game's process.
    OpenFile = 105,
    StartProgram = 108, ///< A setup program, or the game through the shell; in the engine also a worker thread.
    MoveFile = 109,
    ReadExitCode = 110,
    NoPackageList = 111,

    // The download servers.
    OpenSession = 201,
    Connect = 202,
    OpenRequest = 203,
    ReadResponse = 204,
    BadAddress = 205,
    SizeMismatch = 206,
    ChecksumMismatch = 207,
    RemoteFileInvalid = 208, ///< With a detail below `kFirstInternetError`, the server answered: its file is at fault.
    WebPage = 209,      ///< A page for a browser came where a file was asked for, such as a network's sign-in page.
    UntoldLength = 210, ///< The server told no length for a file, so nothing shows that the bytes that came are all.

    // The grid download library.
    GridInitialize = 211,
    GridCreateJob = 212,
    GridAddFile = 213,
    GridStartJob = 214,
    GridFailed = 215,
    GridConfigure = 216,

    // The grid download library, version 5.
    GridV5Unavailable =
        218, ///< It couldn't be brought up to date before an install, or it didn't start or make the job.
    GridV5Failed = 219,
    GridV5Start = 221,
    GridV5CreateJob = 222,
    GridV5Option = 223,
    GridV5NoJob = 224,

    // Decompression and extraction.
    InflateObject = 301,
    OpenCompressed = 302,
    ReadCompressed = 303,
    OpenCabinet = 311,
    ExtractCabinet = 313,
    OpenZip = 314,
    ExtractZip = 315,

    // The launcher installing its own files.
    NoSpecialFolder = 401,
    ExtractResource = 402,
    BadResourceLine = 403,
    FirewallException = 404,
    BadRegistrationType = 408,

    // Logging in.
    LoginRefused = 604,
    OneTimeCode = 606,

    // Uninstalling.
    ExecutableNotFound = 701,
    GameStillRunning = 702,
    RootPathTooShort = 703,

    // The job, its parameters, its lists, the records that it writes and the verification of its result.
    JobNotStarted = 901, ///< Another install or patch is running, or the installer engine has no such mode.
    BadParameter = 902,
    BadList = 903,
    UnknownPrerequisiteType = 905,
    WriteRegistry = 907, ///< The game's records, those of its executable or of a manual patch.
    BadInstallDescription = 908,
    SharedRootNotFound = 911,
    WriteSharedRoot = 912, ///< The launcher's shared folder couldn't be recorded in the registry.
    CopyLauncherFiles = 913,
    NotInstalled = 914,
    RegisterUninstaller = 915,
    Download = 917,
    GameFolderMissing = 920,
    PackagePartMissing = 921,
    InstallerEngine = 922, ///< kelvane.dll couldn't be brought up to date before an install, or it failed.
    UnsupportedArchitecture = 929,
    ManifestUnavailable = 930,
    HashMismatch = 931,

    /// A link asked for what no link may have: a folder, a program or a location that isn't the game's, or a launcher
    /// that might not hold it to its limits. The log and the text say which.
    RefusedLink = 940,
};

/// A -32 records the login attempts that are left where other codes record a result.
constexpr ErrorResult AttemptsLeftAsResult(uint32_t attempts_left)
{
    return static_cast<ErrorResult>(attempts_left);
}

} // namespace qel
