#pragma once

#include "foundation/base/win32.h"
#include "foundation/log/error_code.h"
#include "foundation/log/stage.h"

#include <cerrno>
#include <cstdint>
#include <utility>

namespace qel {

/// Whether a Windows or a C runtime error number says that the disk is full.
constexpr bool IsDiskFullError(std::integral auto error)
{
    return std::cmp_equal(error, ENOSPC) || std::cmp_equal(error, ERROR_HANDLE_DISK_FULL) ||
           std::cmp_equal(error, ERROR_DISK_FULL);
}

/// A job's last error, with the stage that it struck in.
struct JobFailure
{
    Stage stage = Stage::Starting;
    ErrorResult code = ErrorResult::None;
    int32_t sub_code = 0;

    /// By the sub-code, which may be a Windows or a C runtime error number.
    bool IsDiskFull() const { return IsDiskFullError(sub_code); }
    bool IsFileInUse() const { return sub_code == ERROR_SHARING_VIOLATION; }

    bool operator==(const JobFailure&) const = default;
};

} // namespace qel
