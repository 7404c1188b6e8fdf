#include "foundation/base/thread.h"

#include <process.h>

namespace qel {

bool Thread::Start(std::function<void()> body)
{
    Join();
    body_ = std::move(body);

    // Suspended, so that the body finds its own handle and id already stored.
    unsigned id = 0;
    handle_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Run, this, CREATE_SUSPENDED, &id)));
    if (!handle_)
        return false;

    id_ = id;
    ResumeThread(Handle());
    return true;
}

bool Thread::Wait(Milliseconds timeout) const
{
    return !handle_ || WaitForAny({Handle()}, timeout).has_value();
}

void Thread::Join()
{
    Wait(kForever);
    handle_.Reset();
    id_ = 0;
    body_ = nullptr;
}

unsigned __stdcall Thread::Run(void* self) noexcept
{
    static_cast<Thread*>(self)->body_();
    return 0;
}

} // namespace qel
