#include "foundation/codec/sha1.h"

#include "foundation/codec/hex.h"

#include <bcrypt.h>

#include <algorithm>
#include <array>

namespace qel {
namespace {

constexpr size_t kDigestSize = 20;

/// Opening a provider is slow, and one serves all threads, so it stays open for the life of the process.
BCRYPT_ALG_HANDLE Provider()
{
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA1_ALGORITHM, nullptr, 0);
        return opened;
    }();
    return provider;
}

} // namespace

Sha1::Sha1()
{
    BCryptCreateHash(Provider(), hash_.Put(), nullptr, 0, nullptr, 0, 0);
}

void Sha1::Update(ByteView bytes)
{
    while (hash_ && !bytes.empty())
    {
        const auto size = static_cast<ULONG>(std::min<size_t>(bytes.size(), MAXLONG));
        if (!BCRYPT_SUCCESS(BCryptHashData(hash_.Get(), const_cast<uint8_t*>(bytes.data()), size, 0)))
            hash_.Reset();
        bytes = bytes.subspan(size);
    }
}

std::wstring Sha1::FinishHex()
{
    const auto hash = std::move(hash_);
    std::array<uint8_t, kDigestSize> digest{};
    if (!hash || !BCRYPT_SUCCESS(BCryptFinishHash(hash.Get(), digest.data(), kDigestSize, 0)))
        return {};
    return EncodeHex(digest);
}

void Sha1::Destroy(void* hash)
{
    BCryptDestroyHash(hash);
}

std::wstring Sha1Hex(ByteView bytes)
{
    Sha1 hash;
    hash.Update(bytes);
    return hash.FinishHex();
}

} // namespace qel
