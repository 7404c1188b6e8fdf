#pragma once

#include "foundation/base/lock.h"
#include "foundation/base/thread.h"

#include <vector>

namespace qel {

class CUConnection;

/// One socket thread and the connections that it serves.
/// The thread serves only under the group's lock, so taking the lock is all it takes to pause it for a change.
class SocketThreadGroup
{
public:
    /// One wait covers the group's wake event and this many sockets.
    static constexpr size_t kCapacity = WSA_MAXIMUM_WAIT_EVENTS - 1;

    /// Called on the socket thread for a connection whose socket has news.
    using Server = std::function<void(CUConnection&)>;

    explicit SocketThreadGroup(Server serve) : serve_(std::move(serve)) {}
    ~SocketThreadGroup();

    [[nodiscard]] bool Start();

    /// False when the group is full or its thread has ended.
    bool TryAdd(CUConnection& connection);

    /// Once this returns, the thread doesn't touch `connection` again.
    void Remove(const CUConnection& connection);

    bool IsEmpty() const;

private:
    void RunSocketThread();
    bool WaitAndServe();

    const Server serve_;
    const Event wake_{Event::Kind::AutoReset};

    mutable Mutex lock_;
    std::vector<CUConnection*> connections_;
    bool stopping_ = false;

    Thread thread_;
};

} // namespace qel
