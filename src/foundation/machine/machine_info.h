#pragma once

#include "foundation/machine/network_identity.h"

#include <cstdint>
#include <string>

namespace qel {

struct MachineId
{
    static constexpr int32_t kNetworkAddress = 1;
    static constexpr int32_t kVolumeSerial = 2;
    static constexpr int32_t kMachineKey = 4;
    static constexpr int32_t kComplete = kNetworkAddress | kVolumeSerial | kMachineKey;

    /// 23 characters, different on every call. Parts that are missing are encoded as zeros.
    std::wstring text;

    /// The parts that were found.
    int32_t parts = 0;

    /// Why the others were not.
    std::wstring diagnostics;
};

/// The machine identifier that logins and the machine registration send (docs/formats.md).
class CZrMachineInfo
{
public:
    struct Identity
    {
        MacAddress network_address{};
        uint32_t volume_serial = 0;
        uint32_t machine_key = 0;
    };

    /// The random bytes that make each text differ.
    struct Salt
    {
        uint8_t row = 0;
        uint8_t mask = 0;
        uint8_t filler = 0;
    };

    /// Uses the adapter that reaches `server_host`. Doesn't create a missing key file.
    static MachineId GetMachineId(const std::wstring& server_host);

    static std::wstring Encode(const Identity& identity, Salt salt);
};

} // namespace qel
