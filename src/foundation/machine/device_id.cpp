#include "foundation/machine/device_id.h"

#include "foundation/base/byte_reader.h"
#include "foundation/files/folders.h"
#include "foundation/text/path.h"

#include <iphlpapi.h>

#include <algorithm>

namespace qel {
namespace {

MacAddress GetLargestAdapterMacAddress(std::span<const NetworkAdapter> adapters)
{
    // Dial-up adapters that pose as Ethernet have this address on every machine.
    constexpr MacAddress kPseudoAddress{'D', 'E', 'S', 'T', 0, 0};

    MacAddress largest{};
    for (const NetworkAdapter& adapter : adapters)
    {
        if (adapter.type == MIB_IF_TYPE_ETHERNET && adapter.address != kPseudoAddress)
            largest = std::max(largest, adapter.address);
    }
    return largest;
}

uint32_t GetWindowsVolumeSerial()
{
    const std::wstring root = GetPathRoot(GetWindowsFolder());
    DWORD serial = 0;
    return GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) ? serial : 0;
}

uint16_t WeightedSumOfWords(ByteView bytes)
{
    constexpr uint32_t kFirstWeight = 3;
    ByteReader words(bytes);
    uint32_t sum = 0;
    for (uint32_t weight = kFirstWeight; words.Remaining() > 0; ++weight)
        sum += weight * words.LittleEndian<uint16_t>();
    return static_cast<uint16_t>(sum);
}

} // namespace

Bytes GetDeviceId()
{
    return MakeDeviceId(ListNetworkAdapters().value_or(std::vector<NetworkAdapter>()), GetWindowsVolumeSerial());
}

Bytes MakeDeviceId(std::span<const NetworkAdapter> adapters, uint32_t volume_serial)
{
    constexpr uint32_t kReserved = 0;
    const MacAddress address = GetLargestAdapterMacAddress(adapters);

    Bytes id(address.begin(), address.end());
    AppendLittleEndian(id, volume_serial);
    AppendLittleEndian(id, kReserved);
    AppendLittleEndian(id, WeightedSumOfWords(id));
    return id;
}

} // namespace qel
