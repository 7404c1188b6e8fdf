#include "foundation/base/thread.h"

#include <atomic>
#include <process.h>
#include <tuple>

namespace qel {

/// Shared by the thread and its owner, so that a thread that has been left behind still has what it runs.
struct Thread::Body
{
    enum class State
    {
        Running,
        Ended,
        Left, ///< The owner has gone, and `module` keeps this module loaded until the thread ends.
    };

    std::function<void()> work;
    std::atomic<State> state = State::Running;
    HMODULE module = nullptr;
};

bool Thread::Start(std::function<void()> body)
{
    Join();
    body_ = std::make_shared<Body>();
    body_->work = std::move(body);

    // The thread holds a reference of its own, which it gives back at its end. It starts suspended, so that the body
    // finds its own handle and id already stored.
    auto held = std::make_unique<std::shared_ptr<Body>>(body_);
    unsigned id = 0;
    handle_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Run, held.get(), CREATE_SUSPENDED, &id)));
    if (!handle_)
    {
        const DWORD error = GetLastError();
        held.reset();
        body_.reset();
        SetLastError(error);
        return false;
    }

    std::ignore = held.release(); // the thread's now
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
    body_.reset();
}

bool Thread::JoinOrLeave(Milliseconds bound)
{
    if (Wait(bound))
    {
        Join();
        return true;
    }

    // A reference of this module for the thread to give back as it ends; one that ended meanwhile needs none.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(&Run), &body_->module);
    Body::State running = Body::State::Running;
    if (!body_->state.compare_exchange_strong(running, Body::State::Left) && body_->module)
        FreeLibrary(body_->module);

    handle_.Reset();
    id_ = 0;
    body_.reset();
    return false;
}

unsigned __stdcall Thread::Run(void* held) noexcept
{
    HMODULE module = nullptr;
    {
        const std::unique_ptr<std::shared_ptr<Body>> body(static_cast<std::shared_ptr<Body>*>(held));
        (*body)->work();
        Body::State running = Body::State::Running;
        if ((*body)->state.compare_exchange_strong(running, Body::State::Ended))
            return 0;
        module = (*body)->module;
    }

    // Left behind: the reference that the owner took keeps this code loaded until the call below has returned.
    if (module)
        FreeLibraryAndExitThread(module, 0);
    return 0;
}

} // namespace qel
