#include "foundation/process/inter_proc_lock.h"

#include "foundation/base/event.h"
#include "foundation/security/security.h"
#include "foundation/text/format.h"

namespace qel {
namespace {

constexpr Milliseconds kLongestWait = 5min;
constexpr int kTries = 4000;

bool Acquire(HANDLE mutex, HANDLE cancel, Milliseconds timeout)
{
    const HANDLE handles[] = {mutex, cancel};
    const DWORD result = WaitForMultipleObjects(cancel ? 2 : 1, handles, FALSE, ToWaitTime(timeout));
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0;
}

bool TryAcquire(HANDLE mutex)
{
    for (int tries = 0; tries < kTries; ++tries)
    {
        if (Acquire(mutex, nullptr, 0ms))
            return true;
    }
    return false;
}

} // namespace

std::wstring MakeSingleInstanceEventName(uint32_t game_code)
{
    return Format(L"Zr.Event.SingleInstance.%d", static_cast<int32_t>(game_code));
}

std::wstring MakeRestoreCheckLockName(uint32_t game_code)
{
    return Format(L"Global\\_%u_CHECK_RESTORE_INSTANCE_{5A719E0E-6737-41F8-8C10-871A76948FB5}", game_code);
}

CInterProcLock::CInterProcLock(const std::wstring& name)
    : mutex_(CreateMutexW(CDefaultSecurity::GetInstance().ForObjects(), FALSE, name.c_str()))
{
}

CInterProcLock::Holder::Holder(const CInterProcLock& lock, Mode mode, HANDLE cancel)
{
    const HANDLE mutex = lock.mutex_.Get();
    if (mutex && (mode == Mode::Try ? TryAcquire(mutex) : Acquire(mutex, cancel, kLongestWait)))
        owned_ = mutex;
}

CInterProcLock::Holder::~Holder()
{
    if (owned_)
        ReleaseMutex(owned_);
}

} // namespace qel
