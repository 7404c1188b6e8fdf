#pragma once

#include "foundation/base/unique.h"

#include <chrono>
#include <initializer_list>
#include <optional>

namespace qel {

using Milliseconds = std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr Milliseconds kForever{INFINITE};

/// A time-out as the Windows waits take it; one that has already run out is 0.
DWORD ToWaitTime(Milliseconds timeout);

/// The index of the first of `handles` that is signalled. Empty when the time runs out or the wait fails.
std::optional<size_t> WaitForAny(std::initializer_list<HANDLE> handles, Milliseconds timeout = kForever);

/// An unnamed event. Waiting on the one that means "stop" is how a thread pauses without holding up a cancel.
class Event
{
public:
    enum class Kind
    {
        ManualReset,
        AutoReset,
    };

    /// Throws `std::system_error` when the system is out of handles.
    explicit Event(Kind kind = Kind::ManualReset);

    void Set() const { SetEvent(Handle()); }
    void Reset() const { ResetEvent(Handle()); }

    /// False when the time ran out first.
    bool Wait(Milliseconds timeout = kForever) const { return WaitForAny({Handle()}, timeout).has_value(); }
    bool IsSet() const { return Wait(0ms); }

    HANDLE Handle() const { return handle_.Get(); }

private:
    UniqueHandle handle_;
};

} // namespace qel
