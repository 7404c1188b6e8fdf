// Stands in for the hardware-ID library. The identifier is the system drive's serial number.

#include "foundation/base/win32.h"

#include <cstdio>

extern "C" bool __cdecl GetHardwareId(char* buffer, unsigned size)
{
    DWORD serial = 0;
    if (!GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return false;

    const int length = std::snprintf(buffer, size, "SANDBOX-%08lX", serial);
    return length > 0 && static_cast<unsigned>(length) < size;
}
