#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/unique.h"

#include <string>

namespace qel {

/// SHA-1 of data that arrives in pieces.
class Sha1
{
public:
    Sha1();

    void Update(ByteView bytes);

    /// Ends the hash: 40 lower-case hexadecimal digits. Empty when the system failed to hash, which matches no digest.
    std::wstring FinishHex();

private:
    static void Destroy(void* hash);

    Unique<void*, Destroy> hash_;
};

/// As `Sha1::FinishHex`, for data that is all at hand.
std::wstring Sha1Hex(ByteView bytes);

} // namespace qel
