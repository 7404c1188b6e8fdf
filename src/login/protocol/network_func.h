#pragma once

#include "foundation/base/event.h"

#include <string_view>

namespace qel {

/// The name lookup of the login connections.
class CNetworkFunc
{
public:
    /// A dotted address as it stands; of a name's addresses, one at random. Empty, with the last error set, on failure.
    /// A lookup that fails for the moment is tried three times, unless `cancel` is set.
    static std::optional<in_addr> Resolve(std::wstring_view host, const Event* cancel = nullptr);
};

} // namespace qel
