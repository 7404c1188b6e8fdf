#include "engine/job/connections.h"

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"
#include "foundation/text/format.h"

#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <optional>

namespace qel {
namespace {

constexpr uint16_t kHttpPort = 80;

constexpr const wchar_t* kTcpStateNames[] = {
    L"UNDEFINED", L"CLOSED",     L"LISTENING", L"SYN_SENT", L"SYN_RCVD",  L"ESTABLISHED", L"FIN_WAIT1",
    L"FIN_WAIT2", L"CLOSE_WAIT", L"CLOSING",   L"LAST_ACK", L"TIME_WAIT", L"DELETE_TCB",
};

const wchar_t* TcpStateName(uint32_t state)
{
    return kTcpStateNames[state < std::size(kTcpStateNames) ? state : 0];
}

std::wstring ToDottedText(uint32_t address)
{
    return Format(L"%u.%u.%u.%u", address & 0xFF, address >> 8 & 0xFF, address >> 16 & 0xFF, address >> 24);
}

/// The bytes of a table that `query(buffer, &size)` fills, or says the size of. Empty on failure.
template <typename Query>
Bytes ReadTable(Query query)
{
    // Most tables fit at once, and one that doesn't may grow again before the next call.
    constexpr ULONG kFirstGuess = 16 * kKiB;
    constexpr int kAttempts = 3;

    ULONG size = kFirstGuess;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        Bytes table(size);
        const DWORD result = query(static_cast<void*>(table.data()), &size);
        if (result == NO_ERROR)
            return table;
        if (result != ERROR_INSUFFICIENT_BUFFER && result != ERROR_BUFFER_OVERFLOW)
            break;
    }
    return {};
}

template <typename Table>
auto Rows(const Bytes& bytes)
{
    const auto* table = reinterpret_cast<const Table*>(bytes.data());
    using Span = decltype(std::span(table->table, 0));
    return bytes.empty() ? Span() : Span(table->table, table->dwNumEntries);
}

std::optional<DWORD> FindInterfaceIndex(const std::wstring& address)
{
    const Bytes table = ReadTable(
        [](void* buffer, ULONG* size) { return GetIpAddrTable(static_cast<MIB_IPADDRTABLE*>(buffer), size, FALSE); });

    for (const MIB_IPADDRROW& row : Rows<MIB_IPADDRTABLE>(table))
    {
        if (ToDottedText(row.dwAddr) == address)
            return row.dwIndex;
    }
    return std::nullopt;
}

} // namespace

std::wstring ConnectionInfo::Text() const
{
    return Format(L"%s:%d %s", ToDottedText(remote_address), remote_port, TcpStateName(state));
}

std::vector<ConnectionInfo> ListHttpConnections()
{
    const Bytes table = ReadTable([](void* buffer, ULONG* size) {
        return GetExtendedTcpTable(buffer, size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    });

    std::vector<ConnectionInfo> connections;
    for (const MIB_TCPROW_OWNER_PID& row : Rows<MIB_TCPTABLE_OWNER_PID>(table))
    {
        const uint16_t port = ntohs(static_cast<uint16_t>(row.dwRemotePort));
        if (row.dwOwningPid == GetCurrentProcessId() && port == kHttpPort)
            connections.push_back({row.dwRemoteAddr, port, row.dwState});
    }
    return connections;
}

AdapterType GetAdapterType(const std::wstring& address)
{
    const std::optional<DWORD> index = FindInterfaceIndex(address);
    if (!index)
        return AdapterType::Unknown;

    const Bytes list = ReadTable([](void* buffer, ULONG* size) {
        return GetAdaptersAddresses(AF_INET, GAA_FLAG_INCLUDE_PREFIX, nullptr,
                                    static_cast<IP_ADAPTER_ADDRESSES*>(buffer), size);
    });

    const auto* adapter = list.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data());
    while (adapter && adapter->IfIndex != *index)
        adapter = adapter->Next;

    if (adapter && adapter->IfType == IF_TYPE_ETHERNET_CSMACD)
        return AdapterType::Wired;
    if (adapter && adapter->IfType == IF_TYPE_IEEE80211)
        return AdapterType::Wireless;
    return AdapterType::Unknown;
}

} // namespace qel
