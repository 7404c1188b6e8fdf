#include "foundation/machine/network_identity.h"

#include "foundation/base/win32.h"
#include "foundation/machine/network_adapters.h"
#include "foundation/net/winsock.h"
#include "foundation/text/encoding.h"

#include <algorithm>
#include <cstring>
#include <iphlpapi.h>
#include <vector>

namespace qel {
namespace {

constexpr int kAttempts = 3;

bool IsPassingFailure(int error)
{
    return error == WSAHOST_NOT_FOUND || error == WSAEINTR || error == WSAEINPROGRESS || error == WSATRY_AGAIN;
}

/// `INADDR_NONE`, with Winsock's last error set, when there is no address.
IPAddr ResolveHost(const std::string& host)
{
    IPAddr address = inet_addr(host.c_str());
    for (int attempt = 0; address == INADDR_NONE && attempt < kAttempts; ++attempt)
    {
        // Winsock keeps each thread's answer apart.
        const hostent* entry = gethostbyname(host.c_str()); // NOLINT(concurrency-mt-unsafe)
        if (entry && entry->h_addr_list[0])
        {
            std::memcpy(&address, entry->h_addr_list[0], sizeof(address));
            break;
        }
        if (!IsPassingFailure(WSAGetLastError()))
            break;
    }
    return address;
}

MacLookup Failure(MacLookupFailure failure, DWORD error = 0)
{
    return {.failure = failure, .error = error};
}

MacLookup FindAdapterToward(IPAddr address)
{
    const std::optional<std::vector<NetworkAdapter>> adapters = ListNetworkAdapters();
    if (!adapters)
        return Failure(MacLookupFailure::AdaptersNotRead, GetLastError());

    DWORD index = 0;
    if (const DWORD error = GetBestInterface(address, &index))
        return Failure(MacLookupFailure::NoBestInterface, error);

    const auto adapter = std::ranges::find(*adapters, index, &NetworkAdapter::index);
    if (adapter == adapters->end())
        return Failure(MacLookupFailure::NoSuchAdapter);
    return {.address = adapter->address};
}

} // namespace

std::wstring GetComputerNameText()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = ARRAYSIZE(name);
    return GetComputerNameW(name, &length) ? std::wstring(name, length) : std::wstring();
}

MacLookup GetBestInterfaceMacAddress(const std::wstring& host)
{
    if (host.empty())
        return Failure(MacLookupFailure::MissingHost);

    if (const int error = StartWinsock())
        return Failure(MacLookupFailure::HostNotResolved, error);

    const IPAddr address = ResolveHost(WideToAnsi(host));
    if (address == INADDR_NONE)
        return Failure(MacLookupFailure::HostNotResolved, WSAGetLastError());
    return FindAdapterToward(address);
}

} // namespace qel
