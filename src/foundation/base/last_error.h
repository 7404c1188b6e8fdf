#pragma once

#include "foundation/base/win32.h"

namespace qel {

/// Puts the thread's last error back at the end of a scope, so that logging or cleaning up can't hide why a call
/// failed.
class KeepLastError
{
public:
    KeepLastError() = default;
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;
    ~KeepLastError() { SetLastError(error_); }

private:
    DWORD error_ = GetLastError();
};

/// Sets the thread's last error and answers false: `return FailWith(ERROR_HANDLE_EOF);`
inline bool FailWith(DWORD error)
{
    SetLastError(error);
    return false;
}

} // namespace qel
