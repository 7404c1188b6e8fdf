#include "foundation/machine/network_adapters.h"

#include "foundation/base/win32.h"

#include <iphlpapi.h>

#include <algorithm>

namespace qel {

std::optional<std::vector<NetworkAdapter>> ListNetworkAdapters()
{
    // The first call asks for the size. An adapter that appears meanwhile makes the next one fall short as well.
    constexpr int kMostCalls = 4;
    std::vector<IP_ADAPTER_INFO> buffer;
    ULONG size = 0;
    DWORD error = ERROR_BUFFER_OVERFLOW;
    for (int call = 0; call < kMostCalls && error == ERROR_BUFFER_OVERFLOW; ++call)
    {
        buffer.resize(size / sizeof(IP_ADAPTER_INFO) + 1);
        error = GetAdaptersInfo(buffer.data(), &size);
    }
    if (error != ERROR_SUCCESS)
    {
        SetLastError(error);
        return std::nullopt;
    }

    std::vector<NetworkAdapter> adapters;
    for (const IP_ADAPTER_INFO* info = buffer.data(); info; info = info->Next)
    {
        NetworkAdapter adapter{.type = info->Type, .index = info->Index};
        std::copy_n(info->Address, adapter.address.size(), adapter.address.begin());
        adapters.push_back(adapter);
    }
    return adapters;
}

} // namespace qel
