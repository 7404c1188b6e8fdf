#include "login/client/connection_registry.h"

#include "foundation/base/immortal.h"

#include <algorithm>

namespace qel::SSOClientLib {

SSOClientConnectionManager& SSOClientConnectionManager::GetInstance()
{
    static const Immortal<SSOClientConnectionManager> instance;
    return *instance;
}

SSOClientConnectionManager::SSOClientConnectionManager()
{
    CUConnectionManager::GetInstance().SetDefaultNotificationEvent(NotifyEvent());
}

void SSOClientConnectionManager::RegisterConnection(const CUConnection& connection, const SSOClientImpl& client)
{
    const std::scoped_lock guard(lock_);
    clients_.emplace(&connection, &client);
}

void SSOClientConnectionManager::UnregisterConnection(const CUConnection& connection)
{
    const std::scoped_lock guard(lock_);
    clients_.erase(&connection);
    std::erase_if(records_, [&](const NetworkEvent& event) { return event.connection == &connection; });
}

std::optional<NetworkEvent> SSOClientConnectionManager::GetEvent(const SSOClientImpl& client)
{
    const std::scoped_lock guard(lock_);
    // Drained on every call, signalled or not: a client's own wait on the event may have taken its signal.
    while (const std::optional<NetworkEvent> event = CUConnectionManager::GetInstance().GetEvent(NotifyEvent()))
    {
        if (clients_.contains(event->connection))
            records_.push_back(*event);
    }

    const auto owner = [this](const NetworkEvent& event) { return clients_.at(event.connection); };
    const auto record = std::ranges::find(records_, &client, owner);
    if (record == records_.end())
        return std::nullopt;

    const NetworkEvent event = *record;
    records_.erase(record);
    return event;
}

} // namespace qel::SSOClientLib
