#include "foundation/net/addresses.h"

#include "foundation/base/win32.h"
#include "foundation/net/url.h"
#include "foundation/net/winsock.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"

namespace qel {

std::wstring ResolveHostAddress(std::wstring_view address)
{
    const std::optional<Url> url = ParseUrl(address);
    if (!url || StartWinsock() != 0)
        return {};

    // The empty name stands for this machine, as the network sees it. Winsock keeps each thread's answer apart.
    const std::string name = address == L"localhost" ? "" : WideToAnsi(url->host);
    const hostent* host = gethostbyname(name.c_str()); // NOLINT(concurrency-mt-unsafe)
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list[0])
        return {};

    const auto* octets = reinterpret_cast<const uint8_t*>(host->h_addr_list[0]);
    return Format(L"%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
}

} // namespace qel
