#pragma once

#include "foundation/base/recursive_lock.h"
#include "login/serverinfo/server_config.h"

#include <atomic>
#include <memory>

namespace qel {

/// One source of servers. Checking, reloading and merging may come from any thread.
class ServerInfoLayer
{
public:
    virtual ~ServerInfoLayer() = default;

    /// Whether the layer has news that `MergeInto` hasn't passed on yet.
    bool IsChanged();

    /// A source that is missing or unreadable empties the layer.
    void Reload();

    /// Replaces the list of each kind that this layer holds.
    void MergeInto(ServerInfoMap& merged);

    virtual bool IgnoreForceRedirect() const { return false; }

protected:
    void AssignEntries(const std::vector<ServerInfoEntry>& entries);
    void AssignMap(ServerInfoMap servers)
    {
        const std::scoped_lock writing(lock_);
        servers_ = std::move(servers);
    }

private:
    virtual bool Load() = 0;
    virtual void StampFile() {}
    virtual bool CheckFileChanged() const { return false; }

    std::atomic<bool> changed_ = true;
    ServerInfoMap servers_;
    CSharedReadLock lock_;
};

/// All layers, the weakest first: the regional table, "zqconew.ini", "ZQService.ini" and "zqconew.cfg".
std::vector<std::unique_ptr<ServerInfoLayer>> MakeServerInfoLayers();

} // namespace qel
