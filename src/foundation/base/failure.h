#pragma once

#include "foundation/base/error_code.h"
#include "foundation/base/stage.h"
#include "foundation/base/win32.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

namespace qel {

/// Whether a Windows or a C runtime error number says that the disk is full.
constexpr bool IsDiskFullError(std::integral auto error)
{
    return std::cmp_equal(error, ENOSPC) || std::cmp_equal(error, ERROR_HANDLE_DISK_FULL) ||
           std::cmp_equal(error, ERROR_DISK_FULL);
}

/// Why something failed: the one record that travels from the call that failed up to what the player is told.
/// Each layer fills in what it knows and passes the rest on. Only the engine's one job keeps its last failure, for the
/// hosts that ask for it after the job has ended (`GetJobLastError`).
struct Failure
{
    std::wstring what;                      ///< The call or step that failed, for the log: "HttpSendRequest".
    uint64_t detail = 0;                    ///< Mostly a Windows error; else a library's, a server's or a count.
    ErrorResult result = ErrorResult::None; ///< What failed, in the launcher's numbers.
    Stage stage = Stage::None;              ///< The stage of the work that it struck in.
    ErrorCode code = ErrorCode::None;       ///< What the player is told; set where the run maps its failures.

    /// What failed, with the thread's last error.
    static Failure FromLastError(std::wstring what, ErrorResult result = ErrorResult::None)
    {
        const DWORD error = GetLastError();
        return {std::move(what), error, result};
    }

    /// By the detail, which may be a Windows or a C runtime error number.
    bool IsDiskFull() const { return IsDiskFullError(detail); }
    bool IsFileInUse() const { return detail == ERROR_SHARING_VIOLATION; }

    bool operator==(const Failure&) const = default;
};

/// How a flow or a manager ended: its work done, ended without a fault (as when the player cancels), or failed with
/// its record. A run that another run has taken over has handed over, and reports nothing more.
class [[nodiscard]] Outcome
{
public:
    enum class Kind
    {
        Done,
        Ended,
        Failed,
        HandedOver,
    };

    static Outcome Done() { return Outcome(Kind::Done); }
    static Outcome Ended() { return Outcome(Kind::Ended); }
    static Outcome HandedOver() { return Outcome(Kind::HandedOver); }
    Outcome(Failure failure) : kind_(Kind::Failed), failure_(std::move(failure)) {}

    Kind GetKind() const { return kind_; }
    bool IsDone() const { return kind_ == Kind::Done; }
    bool IsFailed() const { return kind_ == Kind::Failed; }

    /// Only when it failed.
    const Failure& Why() const { return failure_; }
    Failure& Why() { return failure_; }

private:
    explicit Outcome(Kind kind) : kind_(kind) {}

    Kind kind_;
    Failure failure_;
};

} // namespace qel
