#pragma once

#include "foundation/base/failure.h"

#include <cstdint>
#include <utility>

namespace qel {

/// A job's last error, with the stage that it struck in.
struct JobFailure
{
    Stage stage = Stage::Starting;
    ErrorResult code = ErrorResult::None;
    int32_t sub_code = 0;

    /// By the sub-code, which may be a Windows or a C runtime error number.
    bool IsDiskFull() const { return IsDiskFullError(sub_code); }
    bool IsFileInUse() const { return sub_code == ERROR_SHARING_VIOLATION; }

    /// No further attempt mends a list that was refused.
    bool IsRefusedList() const { return code == ErrorResult::BadList; }

    bool operator==(const JobFailure&) const = default;
};

/// The error code under which a failed install or patch is recorded: the one that tells the player most, else
/// `otherwise`. A local package whose part doesn't match its list is damaged rather than badly downloaded.
constexpr ErrorCode ReportedErrorCode(Stage stage, ErrorResult result, uint64_t sub_code, ErrorCode otherwise,
                                      bool is_local_package = false)
{
    if (IsDiskFullError(sub_code))
        return ErrorCode::DiskFull;
    if (result == ErrorResult::NotInstalled)
        return ErrorCode::InstallIncomplete;
    if (result == ErrorResult::RegisterUninstaller)
        return ErrorCode::UninstallEntry;
    if (is_local_package && (result == ErrorResult::SizeMismatch || result == ErrorResult::ChecksumMismatch))
        return ErrorCode::DamagedPackage;
    if (stage == Stage::Downloading)
        return ErrorCode::Download;
    if (stage == Stage::InstallingPrerequisites)
        return ErrorCode::Prerequisite;
    return otherwise;
}

/// Whether a code of `ReportedErrorCode` is recorded with the failure's result and sub-code.
constexpr bool TakesDetails(ErrorCode code)
{
    return code != ErrorCode::InstallIncomplete && code != ErrorCode::UninstallEntry &&
           code != ErrorCode::DamagedPackage;
}

} // namespace qel
