#pragma once

#include "foundation/base/event.h"

#include <string>
#include <string_view>

// A launcher that hands its run to another host program keeps it until that host says that it has taken it: a host
// that can't load its library would otherwise lose the run.

namespace qel {

/// The library that a host program in `folder` loads. A 64-bit host that stands among 32-bit files has its own, in the
/// subfolder "x64".
std::wstring FindHostLibrary(const std::wstring& folder, std::wstring_view library_name, bool host_is_64bit);

/// How long a host that was handed a run may take to load its library and say so.
constexpr Milliseconds kHandOverTimeout = 30s;

/// This process handing its run to the next program that it starts.
class RunHandOver
{
public:
    /// Names the hand-over in this process's environment, which that program inherits.
    RunHandOver();
    ~RunHandOver();

    RunHandOver(const RunHandOver&) = delete;
    RunHandOver& operator=(const RunHandOver&) = delete;

    /// True once `host`, the process started, has confirmed. False when it ends first, or when the time runs out; a
    /// host that hasn't confirmed by then is ended, so that the run goes on here alone.
    bool WaitForConfirmation(HANDLE host) const;

private:
    UniqueHandle confirmed_;
};

/// In a host program: the hand-over that it was started for, if any.
class HandedOverRun
{
public:
    /// Takes the hand-over out of the environment, so that nothing that this host starts inherits it.
    static HandedOverRun Take();

    explicit operator bool() const { return handed_over_; }

    /// Tells the launcher that handed the run over that this host has taken it. False when it has stopped waiting,
    /// and goes on with the run itself.
    bool Confirm() const;

private:
    bool handed_over_ = false;
    UniqueHandle confirmed_;
};

} // namespace qel
