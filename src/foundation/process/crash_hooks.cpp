#include "foundation/process/crash_hooks.h"

#include "foundation/base/win32.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <new>

namespace qel {
namespace {

/// Fits every kind of hook, whatever arguments the run time gives it.
template <DWORD Code, typename... Ignored>
void __cdecl Raise(Ignored...)
{
    RaiseException(Code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

void PinOwnModule()
{
    constexpr DWORD kFlags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN;
    HMODULE module = nullptr;
    GetModuleHandleExW(kFlags, reinterpret_cast<const wchar_t*>(&PinOwnModule), &module);
}

} // namespace

void InstallCrashHooks()
{
    PinOwnModule();

    // Only `new` raises: the C allocations of zlib, the cabinet reader and the JSON reader keep their own handling.
    std::set_new_handler(Raise<STATUS_NO_MEMORY>);
    _set_invalid_parameter_handler(Raise<STATUS_INVALID_PARAMETER>);

    // A pure virtual call and a broken noexcept both end in std::terminate.
    std::set_terminate(Raise<STATUS_ACCESS_VIOLATION>);
    // `abort` raises SIGABRT, so its hook raises the exception before any run-time report could show.
    for (const int signal : {SIGABRT, SIGINT, SIGTERM})
        std::signal(signal, Raise<STATUS_ACCESS_VIOLATION, int>);
}

} // namespace qel
