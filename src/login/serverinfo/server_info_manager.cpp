#include "login/serverinfo/server_info_manager.h"

#include "foundation/base/immortal.h"
#include "login/serverinfo/locale_table.h"

#include <algorithm>

namespace qel {

CZQServerInfoManager& CZQServerInfoManager::GetInstance()
{
    static const Immortal<CZQServerInfoManager> instance;
    return *instance;
}

ServerInfoEntry CZQServerInfoManager::GetServerInfo(ServerKind kind, uint32_t partition)
{
    {
        const std::scoped_lock refreshing(lock_);
        Refresh();
    }

    const std::shared_lock reading(lock_);

    const auto found = merged_.find(kind);
    if (found == merged_.end())
        return {};

    const std::vector<ServerInfoEntry>& servers = found->second;
    return servers[LOBYTE(partition) % servers.size()];
}

ServerInfoEntry CZQServerInfoManager::GetServerInfoByText(ServerKind kind, std::wstring_view text)
{
    return GetServerInfo(kind, CZQLocaleManager::GetInstance().GetPartitionFromText(text));
}

void CZQServerInfoManager::Refresh()
{
    if (std::ranges::none_of(layers_, &ServerInfoLayer::IsChanged))
        return;

    for (const std::unique_ptr<ServerInfoLayer>& layer : layers_)
    {
        layer->Reload();
        layer->MergeInto(merged_);
    }
}

} // namespace qel
