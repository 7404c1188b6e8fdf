// A library that leaves a trace when it is unregistered.

#include "foundation/base/win32.h"

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return CreateDirectoryW(L"C:\\Unregistered", nullptr) ? S_OK : E_FAIL;
}
