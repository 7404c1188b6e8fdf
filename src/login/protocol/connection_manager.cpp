#include "login/protocol/connection_manager.h"

#include "foundation/base/immortal.h"
#include "login/protocol/connection.h"

namespace qel {

CUConnectionManager& CUConnectionManager::GetInstance()
{
    static const Immortal<CUConnectionManager> instance;
    return *instance;
}

void CUConnectionManager::SetDefaultNotificationEvent(HANDLE event)
{
    const std::scoped_lock guard(queues_lock_);
    default_notification_event_ = event;
}

bool CUConnectionManager::AddConnection(CUConnection& connection)
{
    const std::scoped_lock guard(groups_lock_);
    for (SocketThreadGroup& group : groups_)
    {
        if (group.TryAdd(connection))
            return true;
    }

    SocketThreadGroup& group = groups_.emplace_back([this](CUConnection& ready) { Serve(ready); });
    if (group.Start() && group.TryAdd(connection))
        return true;

    groups_.pop_back();
    return false;
}

void CUConnectionManager::RemoveConnection(const CUConnection& connection)
{
    const std::scoped_lock groups_guard(groups_lock_);
    for (SocketThreadGroup& group : groups_)
        group.Remove(connection);

    const std::scoped_lock queues_guard(queues_lock_);
    const auto queue = queues_.find(QueueKey(connection.NotificationEvent()));
    if (queue == queues_.end())
        return;

    std::erase_if(queue->second, [&](const NetworkEvent& event) { return event.connection == &connection; });
    if (queue->second.empty())
        queues_.erase(queue);
}

void CUConnectionManager::PostEvent(const NetworkEvent& event)
{
    const std::scoped_lock guard(queues_lock_);
    if (const HANDLE key = QueueKey(event.connection->NotificationEvent()))
    {
        queues_[key].push_back(event);
        SetEvent(key);
    }
}

std::optional<NetworkEvent> CUConnectionManager::GetEvent(HANDLE notification_event)
{
    const std::scoped_lock guard(queues_lock_);
    const auto queue = queues_.find(QueueKey(notification_event));
    if (queue == queues_.end())
        return std::nullopt;

    const NetworkEvent event = queue->second.front();
    queue->second.pop_front();
    if (queue->second.empty())
        queues_.erase(queue);
    else
        SetEvent(queue->first);
    return event;
}

void CUConnectionManager::StopIdleThreads()
{
    const std::scoped_lock guard(groups_lock_);
    groups_.remove_if([](const SocketThreadGroup& group) { return group.IsEmpty(); });
}

void CUConnectionManager::Serve(CUConnection& connection)
{
    using enum NetworkEventKind;

    const SocketActivity activity = connection.Serve();
    if (activity.connect_error)
        PostEvent({&connection, kEventOnConnection, *activity.connect_error});
    if (activity.accept_error)
        PostEvent({&connection, kEventOnAccept, *activity.accept_error});
    for (size_t i = 0; i < activity.packets_received; ++i)
        PostEvent({&connection, kEventOnRecvPacket, 0});
    if (activity.close_error)
        PostEvent({&connection, kEventOnClose, *activity.close_error});
}

HANDLE CUConnectionManager::QueueKey(HANDLE notification_event) const
{
    return notification_event ? notification_event : default_notification_event_;
}

} // namespace qel
