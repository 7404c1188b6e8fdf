#pragma once

#include "foundation/base/event.h"

#include <functional>

namespace qel {

/// A thread that its owner joins, at the latest on destruction. Declare it after the members that its body uses,
/// and give the body a way to be told to stop.
class Thread
{
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { Join(); }

    /// Joins an earlier run, then runs `body`. False, with the last error set, when no thread could be made.
    [[nodiscard]] bool Start(std::function<void()> body);

    /// True once the thread has ended, or if none was started; false when the time ran out first.
    bool Wait(Milliseconds timeout) const;
    bool IsRunning() const { return !Wait(0ms); }

    /// Waits for the end and forgets the thread.
    void Join();

    /// Null while there is no thread.
    HANDLE Handle() const { return handle_.Get(); }
    DWORD Id() const { return id_; }

private:
    static unsigned __stdcall Run(void* self) noexcept;

    std::function<void()> body_;
    UniqueHandle handle_;
    DWORD id_ = 0;
};

} // namespace qel
