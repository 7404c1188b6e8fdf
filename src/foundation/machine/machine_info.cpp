#include "foundation/machine/machine_info.h"

#include "foundation/base/random.h"
#include "foundation/base/win32.h"
#include "foundation/codec/base64.h"
#include "foundation/machine/drives.h"
#include "foundation/machine/machine_key_file.h"
#include "foundation/text/format.h"

#include <bit>
#include <numeric>

namespace qel {
namespace {

// The login servers' decoder depends on every constant here: see docs/formats.md.

constexpr int kRowRotation = 3;
constexpr int kMaskRotation = 5;
constexpr int kFillerRotation = 1;
constexpr size_t kSaltSize = 3;
constexpr size_t kRecordSize = 14;

using Positions = std::array<uint8_t, kRecordSize>;

/// One row of the position table: a shuffle driven by a generator that starts from the row's number. Being a
/// permutation of the record's places, no row can send a byte outside the block, so encoding never fails.
Positions PositionsInRow(uint8_t row)
{
    constexpr uint32_t kMultiplier = 0x2C9277B5;
    constexpr uint32_t kIncrement = 0x3D4F1A63;

    Positions positions{};
    std::iota(positions.begin(), positions.end(), uint8_t{0});
    uint32_t state = row;
    for (size_t i = positions.size() - 1; i > 0; --i)
    {
        state = state * kMultiplier + kIncrement;
        std::swap(positions[i], positions[HIWORD(state) % (i + 1)]);
    }
    return positions;
}

CZrMachineInfo::Salt RandomSalt()
{
    const Bytes bytes = RandomBytes(kSaltSize);
    return {bytes[0], bytes[1], bytes[2]};
}

} // namespace

MachineId CZrMachineInfo::GetMachineId(const std::wstring& server_host)
{
    MachineId id;
    Identity identity;

    if (const MacLookup lookup = GetBestInterfaceMacAddress(server_host))
    {
        identity.network_address = lookup.address;
        id.parts |= MachineId::kNetworkAddress;
    }
    else
    {
        id.diagnostics += Format(L"mac(%d)return(%I64d)", lookup.failure, uint64_t{lookup.error});
    }

    identity.volume_serial = GetSystemVolumeSerial();
    if (identity.volume_serial != 0)
        id.parts |= MachineId::kVolumeSerial;
    else
        id.diagnostics += Format(L"volume(%u)", GetLastError());

    identity.machine_key = CZrMachineKeyFile::ReadMachineKey();
    if (identity.machine_key != 0)
        id.parts |= MachineId::kMachineKey;
    else
        id.diagnostics += Format(L"machinekey(%u)", GetLastError());

    id.text = Encode(identity, RandomSalt());
    SecureZeroMemory(&identity, sizeof(identity));
    return id;
}

std::wstring CZrMachineInfo::Encode(const Identity& identity, Salt salt)
{
    Bytes record;
    record.reserve(kRecordSize);
    Append(record, identity.network_address);
    AppendLittleEndian(record, identity.volume_serial);
    AppendLittleEndian(record, identity.machine_key);

    std::array<uint8_t, kSaltSize + kRecordSize> block{std::rotl(salt.row, kRowRotation),
                                                       std::rotl(salt.mask, kMaskRotation),
                                                       std::rotl(salt.filler, kFillerRotation)};
    const Positions positions = PositionsInRow(salt.row);
    for (size_t i = 0; i < kRecordSize; ++i)
        block[kSaltSize + positions[i]] = record[i] ^ salt.mask;

    SecureZeroMemory(record.data(), record.size());
    return EncodeBase64(block, Base64Style::UrlSafe);
}

} // namespace qel
