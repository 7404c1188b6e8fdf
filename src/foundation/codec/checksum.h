#pragma once

#include "foundation/base/bytes.h"

namespace qel {

/// Published lists and our own files start the sum at 0, where standard Adler-32 would start at 1.
constexpr uint32_t kChecksumSeed = 0;

/// The launcher's Adler-32. To sum data in pieces, pass each result in as `running` with the next piece.
uint32_t Adler32(ByteView bytes, uint32_t running = kChecksumSeed);

/// The standard CRC-32 of zip and gzip, continued in the same way.
uint32_t Crc32(ByteView bytes, uint32_t running = 0);

} // namespace qel
