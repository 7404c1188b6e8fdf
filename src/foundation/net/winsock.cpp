#include "foundation/net/winsock.h"

#include "foundation/base/win32.h"

namespace qel {

int StartWinsock()
{
    // Never cleaned up: another thread may be inside a lookup whenever a run ends.
    static const int error = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return error;
}

} // namespace qel
