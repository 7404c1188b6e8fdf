#pragma once

#include "foundation/base/win32.h"
#include "foundation/log/error_code.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qel {

/// Why a call failed: what failed, the Windows or library error, and the result that the caller reports.
struct Failure
{
    std::wstring what;                      ///< The call or step that failed, for the log: "HttpSendRequest".
    DWORD error = ERROR_SUCCESS;            ///< The Windows error, or the library's own number.
    ErrorResult result = ErrorResult::None; ///< What the caller records; None leaves the choice to the caller.

    /// What failed, with the thread's last error.
    static Failure FromLastError(std::wstring what, ErrorResult result = ErrorResult::None)
    {
        const DWORD error = GetLastError();
        return {std::move(what), error, result};
    }
};

/// A call's value, or why there is none. `Result<>` is a call that gives nothing back but can fail.
template <typename T = void>
class [[nodiscard]] Result
{
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    explicit operator bool() const { return state_.index() == 0; }

    /// Only when it succeeded.
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

    /// Only when it failed.
    const Failure& Why() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    explicit operator bool() const { return !failure_; }

    /// Only when it failed.
    const Failure& Why() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

} // namespace qel
