#pragma once

#include "foundation/base/recursive_lock.h"
#include "login/serverinfo/server_info_layers.h"

namespace qel {

/// Chooses servers from the built-in table and the local files that override it, kind by kind. Every lookup sees the
/// files as they are now. Safe on any thread.
class CZQServerInfoManager
{
public:
    static CZQServerInfoManager& GetInstance();

    /// The server of that kind which serves the partition, of which the low 8 bits count.
    /// The default entry when there is none of the kind.
    ServerInfoEntry GetServerInfo(ServerKind kind, uint32_t partition);

    /// The same for the partition to which an account's name belongs.
    ServerInfoEntry GetServerInfoByText(ServerKind kind, std::wstring_view text);

private:
    void Refresh();

    /// Written by the refresh before each lookup, read by the lookups.
    CSharedReadLock lock_;
    const std::vector<std::unique_ptr<ServerInfoLayer>> layers_ = MakeServerInfoLayers();
    ServerInfoMap merged_; ///< Never emptied: a kind that no layer lists any longer keeps its last servers.
};

} // namespace qel
