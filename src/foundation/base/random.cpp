#include "foundation/base/random.h"

#include "foundation/base/byte_reader.h"
#include "foundation/base/win32.h"

#include <bcrypt.h>

#include <system_error>

namespace qel {

Bytes RandomBytes(size_t count)
{
    Bytes bytes(count);
    if (count == 0)
        return bytes;

    const NTSTATUS status =
        BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status))
        throw std::system_error(status, std::system_category(), "BCryptGenRandom");
    return bytes;
}

uint32_t RandomUint32()
{
    return ByteReader(RandomBytes(sizeof(uint32_t))).LittleEndian<uint32_t>();
}

} // namespace qel
