// A library that leaves a trace when it is unregistered.

#include "foundation/base/win32.h"

// Exported as DllUnregisterServer (see the .def file). Under that name, the 32-bit link would bind the export to
// wintrust's function of that name: every module links the system libraries, and 32-bit names are decorated.
extern "C" HRESULT STDAPICALLTYPE UnregisterAndLeaveTrace()
{
    return CreateDirectoryW(L"C:\\Unregistered", nullptr) ? S_OK : E_FAIL;
}
