#pragma once

#include "foundation/base/win32.h"
#include "foundation/log/stage.h"

#include <cstdint>

namespace qel {

/// Why an install or a patch failed. The numbers are shown to the player and reported: they never change.
enum class JobError : int32_t
{
    None = 0,

    // Files and programs. The sub-code is the Windows error.
    CreateFile = 101, ///< Also for a list or a game file that exists and will not open.
    ReadFile = 102,
    WriteFile = 103,
    OpenFile = 105,
    StartProgram = 108,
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
    RemoteFileInvalid = 208,

    // The grid download library.
    GridInitialize = 211,
    GridCreateJob = 212,
    GridAddFile = 213,
    GridStartJob = 214,
    GridFailed = 215,
    GridConfigure = 216,

    // The grid download library, version 5.
    GridV5Initialize = 218,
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

    // The job, its parameters, its lists and the verification of its result.
    Busy = 901,
    BadParameter = 902,
    BadList = 903,
    UnknownPrerequisiteType = 905,
    WriteRegistry = 907,
    BadInstallDescription = 908,
    WriteSharedRoot = 912,
    CopyLauncherFiles = 913,
    NotInstalled = 914,
    RegisterUninstaller = 915,
    Download = 917,
    PackagePartMissing = 921,
    InstallerEngine = 922,
    HashMismatch = 931,
};

/// A job's last error, with the stage that it struck in.
struct JobFailure
{
    Stage stage = Stage::Starting;
    JobError code = JobError::None;
    int32_t sub_code = 0;

    /// By the sub-code, which may be a Windows or a C runtime error number.
    bool IsDiskFull() const;
    bool IsFileInUse() const { return sub_code == ERROR_SHARING_VIOLATION; }

    bool operator==(const JobFailure&) const = default;
};

} // namespace qel
