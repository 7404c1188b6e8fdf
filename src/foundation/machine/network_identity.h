#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qel {

/// The NetBIOS name; empty on failure.
std::wstring GetComputerNameText();

using MacAddress = std::array<uint8_t, 6>;

/// The numbers go into reports.
enum class MacLookupFailure : uint32_t
{
    None = 0,
    MissingHost = 1,
    HostNotResolved = 2,
    AdaptersNotRead = 3,
    NoBestInterface = 5,
    NoSuchAdapter = 6,
};

struct MacLookup
{
    MacAddress address{};
    MacLookupFailure failure = MacLookupFailure::None;
    uint32_t error = 0; ///< From the step that failed, if it has one.

    explicit operator bool() const { return failure == MacLookupFailure::None; }
};

/// The hardware address of the adapter through which `host`, a name or a dotted IPv4 address, would be reached.
MacLookup GetBestInterfaceMacAddress(const std::wstring& host);

} // namespace qel
