#pragma once

#include "foundation/base/bytes.h"
#include "foundation/machine/network_adapters.h"

namespace qel {

/// The 16 bytes by which the publisher's pages know this machine (docs/formats.md). Parts that can't be read are zero.
Bytes GetDeviceId();

/// The identifier of a machine with these adapters and this serial number on its Windows volume.
Bytes MakeDeviceId(std::span<const NetworkAdapter> adapters, uint32_t volume_serial);

} // namespace qel
