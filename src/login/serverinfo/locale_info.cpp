#include "login/serverinfo/locale_info.h"

#include "foundation/base/bytes.h"

#include <algorithm>
#include <cwctype>

namespace qel {

namespace {

constexpr uint32_t kPartitionMask = 127;

constexpr std::array<const wchar_t*, NoteUrlTable::kOperationCount> kNoteQueries = {
    L"?_vb=GetNoteUserInfo&_cs=0",
    L"?_vb=SendNote2&_cs=0&gc=%d&cif=%s&cit=%s&nt=%d&nst=%d&mm=%s&am=%s&cd=%s",
    L"?_vb=%s&_cs=0&ps=%d&pn=%d",
    L"?_vb=%s&_cs=0&nts=%d&rcu=%d",
    L"?_vb=%s&_cs=0&nts=%d",
    L"?_vb=%s&_cs=0&nts=%d",
    L"?_vb=GetRejectedUserList&_cs=0",
    L"?_vb=CreateRejectedUser&_cs=0&gc=%d&cib=%s&me=%s",
    L"?_vb=RemoveRejectedUser&_cs=0&gc=%d&csb=%d&cib=%s",
    L"?_vb=CreateReport&nts=%u&rrc=%d&rre=%s",
};

} // namespace

std::wstring NoteUrlTable::Url(size_t operation) const
{
    if (base_url_.empty() || operation >= kNoteQueries.size())
        return {};
    return base_url_ + kNoteQueries[operation];
}

uint8_t CZQLocaleInfo::GetPartitionFromNumber(uint32_t value)
{
    return static_cast<uint8_t>(value & kPartitionMask);
}

uint8_t CZQLocaleInfo::GetPartitionFromText(std::wstring_view text)
{
    constexpr uint32_t kHashSeed = 'g';
    constexpr uint32_t kHashFactor = 9;
    if (text.empty())
        return 0;

    std::wstring lower(text);
    std::ranges::transform(lower, lower.begin(), [](wchar_t unit) { return std::towlower(unit); });

    uint32_t hash = kHashSeed;
    for (const uint8_t byte : AsBytes(lower))
        hash = hash * kHashFactor + byte;
    return GetPartitionFromNumber(hash);
}

uint8_t CZQLocaleInfo::GetPartitionFromIdHighByte(uint32_t id)
{
    return GetPartitionFromNumber(id >> 24);
}

uint8_t CZQLocaleInfo::GetPartitionFromIdChecksum(uint32_t id)
{
    // The low bits of an Adler-32 that starts at 0 are the sum of the bytes.
    return GetPartitionFromNumber(id + (id >> 8) + (id >> 16) + (id >> 24));
}

uint8_t CZQLocaleInfo::GetPartitionFromId(uint32_t id) const
{
    return partition_mode == PartitionMode::HighByte ? GetPartitionFromIdHighByte(id) : GetPartitionFromIdChecksum(id);
}

} // namespace qel
