#include "login/protocol/socket_thread_group.h"

#include "login/protocol/connection.h"

#include <algorithm>

namespace qel {

SocketThreadGroup::~SocketThreadGroup()
{
    const std::scoped_lock guard(lock_);
    stopping_ = true;
    wake_.Set();
}

bool SocketThreadGroup::Start()
{
    return thread_.Start([this] { RunSocketThread(); });
}

bool SocketThreadGroup::TryAdd(CUConnection& connection)
{
    const std::scoped_lock guard(lock_);
    if (connections_.size() == kCapacity || !thread_.IsRunning())
        return false;

    connections_.push_back(&connection);
    wake_.Set();
    return true;
}

void SocketThreadGroup::Remove(const CUConnection& connection)
{
    const std::scoped_lock guard(lock_);
    if (std::erase(connections_, &connection) != 0)
        wake_.Set();
}

bool SocketThreadGroup::IsEmpty() const
{
    const std::scoped_lock guard(lock_);
    return connections_.empty();
}

void SocketThreadGroup::RunSocketThread()
{
    while (WaitAndServe())
        continue;
}

bool SocketThreadGroup::WaitAndServe()
{
    std::unique_lock guard(lock_);
    if (stopping_)
        return false;

    // A connection may go during the wait; a handle that is waited on must not.
    std::vector<std::shared_ptr<const Event>> events;
    std::vector<HANDLE> handles{wake_.Handle()};
    for (const CUConnection* connection : connections_)
        handles.push_back(events.emplace_back(connection->SocketEvent())->Handle());

    guard.unlock();
    const DWORD index = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
    guard.lock();
    if (index >= handles.size())
        return false;
    if (index == 0)
        return true;

    const auto ready = std::ranges::find(connections_, events[index - 1], &CUConnection::SocketEvent);
    if (ready != connections_.end())
    {
        serve_(**ready);

        // A wait names the first signalled handle, so a busy peer goes to the back lest it starve the others.
        std::rotate(ready, ready + 1, connections_.end());
    }
    return true;
}

} // namespace qel
