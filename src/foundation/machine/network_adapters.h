#pragma once

#include "foundation/machine/network_identity.h"

#include <optional>
#include <vector>

namespace qel {

struct NetworkAdapter
{
    uint32_t type = 0; ///< A `MIB_IF_TYPE_…` number.
    MacAddress address{};
    uint32_t index = 0; ///< The interface index that routes refer to.
};

/// The adapters that carry IPv4. Empty, with the last error set, when the list can't be read.
std::optional<std::vector<NetworkAdapter>> ListNetworkAdapters();

} // namespace qel
