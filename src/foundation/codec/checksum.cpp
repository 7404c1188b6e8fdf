#include "foundation/codec/checksum.h"

#include <zlib.h>

namespace qel {

// Given a null pointer, as an empty view may hold, zlib answers with its own start value and forgets the running one.

uint32_t Adler32(ByteView bytes, uint32_t running)
{
    return bytes.empty() ? running : adler32_z(running, bytes.data(), bytes.size());
}

uint32_t Crc32(ByteView bytes, uint32_t running)
{
    return bytes.empty() ? running : crc32_z(running, bytes.data(), bytes.size());
}

} // namespace qel
