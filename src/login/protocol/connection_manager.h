#pragma once

#include "login/protocol/socket_thread_group.h"

#include <deque>
#include <list>
#include <map>

namespace qel {

enum class NetworkEventKind
{
    kEventOnConnection,
    kEventOnRecvPacket, ///< The packet waits in the connection's receive queue.
    kEventOnClose,
    kEventOnAccept, ///< Peers wait for the listening connection's `Accept`.
};

struct NetworkEvent
{
    CUConnection* connection = nullptr;
    NetworkEventKind kind = NetworkEventKind::kEventOnConnection;
    int error = 0; ///< Winsock's.

    bool operator==(const NetworkEvent&) const = default;
};

/// Runs the process's socket threads and queues what they find, with one queue for each notification event.
/// Locks are taken in the order manager, group, connection, queues.
class CUConnectionManager
{
public:
    static CUConnectionManager& GetInstance();

    /// The event that stands in for connections without one of their own. Until it is set, their events are dropped.
    void SetDefaultNotificationEvent(HANDLE event);

    /// Gives the connection to the first socket thread with room, or to a new one. False when none could be started.
    bool AddConnection(CUConnection& connection);

    /// Takes the connection from its thread, and its events from their queue.
    void RemoveConnection(const CUConnection& connection);

    /// Queues the event and sets its connection's notification event.
    void PostEvent(const NetworkEvent& event);

    /// The oldest event queued for `notification_event`, which is set again while more remain.
    std::optional<NetworkEvent> GetEvent(HANDLE notification_event);

    /// Ends and joins every socket thread that has no connection left to serve.
    void StopIdleThreads();

private:
    void Serve(CUConnection& connection);
    HANDLE QueueKey(HANDLE notification_event) const;

    Mutex groups_lock_;
    std::list<SocketThreadGroup> groups_;

    Mutex queues_lock_;
    HANDLE default_notification_event_ = nullptr;
    std::map<HANDLE, std::deque<NetworkEvent>> queues_; ///< Holds no empty queue.
};

} // namespace qel
