#pragma once

#include "foundation/base/bytes.h"

namespace qel {

/// From the system's cryptographic generator. Throws `std::system_error` rather than hand out predictable bytes.
Bytes RandomBytes(size_t count);

uint32_t RandomUint32();

} // namespace qel
