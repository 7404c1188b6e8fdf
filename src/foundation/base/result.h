#pragma once

#include "foundation/base/failure.h"
#include "foundation/base/win32.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qel {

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
