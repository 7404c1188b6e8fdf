#pragma once

#include "foundation/base/win32.h"

namespace qel {

/// An export of `module`, by name or `MAKEINTRESOURCEA` ordinal, as a pointer of type `Function`. Null when missing.
template <typename Function>
Function FindExport(HMODULE module, const char* name)
{
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

/// `FindExport` into a pointer of the right type. False when the export is missing.
template <typename Function>
bool BindExport(HMODULE module, const char* name, Function& entry)
{
    entry = FindExport<Function>(module, name);
    return entry != nullptr;
}

/// One of Windows' own libraries, from the system folder alone, loaded for the rest of the process. Null when missing.
inline HMODULE LoadSystemLibrary(const wchar_t* file_name)
{
    return LoadLibraryExW(file_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

/// The module that this code is linked into: the library, not its host.
inline HMODULE OwnModule()
{
    constexpr DWORD kFlags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    HMODULE module = nullptr;
    GetModuleHandleExW(kFlags, reinterpret_cast<const wchar_t*>(&OwnModule), &module);
    return module;
}

} // namespace qel
