#pragma once

#include "login/protocol/connection_manager.h"

namespace qel::SSOClientLib {

class SSOClientImpl;

/// Sorts the connection manager's default event queue by the login clients that own the connections.
class SSOClientConnectionManager
{
public:
    static SSOClientConnectionManager& GetInstance();

    SSOClientConnectionManager();

    /// A connection keeps its first owner.
    void RegisterConnection(const CUConnection& connection, const SSOClientImpl& client);

    /// The connection's pending events go with it.
    void UnregisterConnection(const CUConnection& connection);

    /// The oldest event of any connection of `client`. Events of connections without an owner are dropped.
    std::optional<NetworkEvent> GetEvent(const SSOClientImpl& client);

    /// Signalled when there are new events. It wakes one client only, so each must also look in now and then.
    HANDLE NotifyEvent() const { return notify_event_.Handle(); }

private:
    const Event notify_event_{Event::Kind::AutoReset};

    Mutex lock_;
    std::map<const CUConnection*, const SSOClientImpl*> clients_;
    std::deque<NetworkEvent> records_; ///< Of registered connections only, in order of arrival.
};

} // namespace qel::SSOClientLib
