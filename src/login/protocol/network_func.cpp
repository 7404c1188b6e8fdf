#include "login/protocol/network_func.h"

#include "foundation/base/random.h"
#include "foundation/net/winsock.h"
#include "foundation/text/encoding.h"

#include <cstring>

namespace qel {

namespace {

constexpr int kLookupTries = 3;
constexpr size_t kMaxCandidates = 100;

bool IsPassingFailure(int error)
{
    return error == WSAEINTR || error == WSAEINPROGRESS || error == WSATRY_AGAIN;
}

std::optional<in_addr> PickAddress(const hostent& entry)
{
    size_t count = 0;
    while (count < kMaxCandidates && entry.h_addr_list[count])
        ++count;
    if (count == 0 || entry.h_addrtype != AF_INET)
    {
        WSASetLastError(WSANO_DATA);
        return std::nullopt;
    }

    in_addr address{};
    std::memcpy(&address, entry.h_addr_list[RandomUint32() % count], sizeof address);
    return address;
}

} // namespace

std::optional<in_addr> CNetworkFunc::Resolve(std::wstring_view host, const Event* cancel)
{
    if (const int error = StartWinsock())
    {
        WSASetLastError(error);
        return std::nullopt;
    }

    // To Winsock an empty name means this machine.
    const std::string name = WideToAnsi(host);
    if (name.empty() || name.size() >= MAX_PATH)
    {
        WSASetLastError(WSAEINVAL);
        return std::nullopt;
    }

    in_addr dotted{};
    dotted.s_addr = inet_addr(name.c_str());
    if (dotted.s_addr != INADDR_NONE)
        return dotted;

    for (int tries_left = kLookupTries; tries_left > 0; --tries_left)
    {
        // Winsock keeps each thread's answer apart.
        if (const hostent* entry = gethostbyname(name.c_str())) // NOLINT(concurrency-mt-unsafe)
            return PickAddress(*entry);
        if (!IsPassingFailure(WSAGetLastError()) || (cancel && cancel->IsSet()))
            break;
    }
    return std::nullopt;
}

} // namespace qel
