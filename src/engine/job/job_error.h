#pragma once

#include "foundation/base/failure.h"

#include <cstdint>

namespace qel {

/// A job's failure in the stage that it struck in. The sub-code is kept as the 32 bits that the engine recorded, which
/// is how the player, the reports and the hosts see it.
inline Failure JobFailed(Stage stage, ErrorResult result, int32_t sub_code = 0)
{
    return {.detail = static_cast<uint32_t>(sub_code), .result = result, .stage = stage};
}

/// No further attempt mends a list that was refused.
inline bool IsRefusedList(const Failure& failure)
{
    return failure.result == ErrorResult::BadList;
}

/// The error code under which a failed install or patch is told: the one that tells the player most, else
/// `otherwise`. A local package whose part doesn't match its list is damaged rather than badly downloaded.
inline ErrorCode ReportedErrorCode(const Failure& failure, ErrorCode otherwise, bool is_local_package = false)
{
    if (failure.IsDiskFull())
        return ErrorCode::DiskFull;
    if (failure.result == ErrorResult::NotInstalled)
        return ErrorCode::InstallIncomplete;
    if (failure.result == ErrorResult::RegisterUninstaller)
        return ErrorCode::UninstallEntry;
    if (is_local_package &&
        (failure.result == ErrorResult::SizeMismatch || failure.result == ErrorResult::ChecksumMismatch))
        return ErrorCode::DamagedPackage;
    if (failure.stage == Stage::Downloading)
        return ErrorCode::Download;
    if (failure.stage == Stage::InstallingPrerequisites)
        return ErrorCode::Prerequisite;
    return otherwise;
}

/// Whether a code of `ReportedErrorCode` is told with the failure's result and detail.
constexpr bool TakesDetails(ErrorCode code)
{
    return code != ErrorCode::InstallIncomplete && code != ErrorCode::UninstallEntry &&
           code != ErrorCode::DamagedPackage;
}

/// A failed install's or patch's record as the player is told of it: under its `ReportedErrorCode`, with the numbers
/// only where that code takes them, and the text (the part that failed) only for a prerequisite.
inline Failure AsReported(Failure failure, ErrorCode otherwise, bool is_local_package = false)
{
    failure.code = ReportedErrorCode(failure, otherwise, is_local_package);
    if (failure.code != ErrorCode::Prerequisite)
        failure.what.clear();
    if (!TakesDetails(failure.code))
    {
        failure.result = ErrorResult::None;
        failure.detail = 0;
    }
    return failure;
}

} // namespace qel
