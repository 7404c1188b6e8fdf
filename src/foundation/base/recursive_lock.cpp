#include "foundation/base/recursive_lock.h"

namespace qel {

void CSharedReadLock::lock()
{
    gate_.Enter();
    const std::scoped_lock guard(readers_mutex_);
    readers_gone_.Wait(readers_mutex_, [this] { return readers_ == 0; });
}

void CSharedReadLock::unlock()
{
    gate_.Leave();
}

void CSharedReadLock::lock_shared()
{
    const std::scoped_lock pass_gate(gate_);
    const std::scoped_lock guard(readers_mutex_);
    ++readers_;
}

void CSharedReadLock::unlock_shared()
{
    const std::scoped_lock guard(readers_mutex_);
    if (--readers_ == 0)
        readers_gone_.NotifyAll();
}

} // namespace qel
