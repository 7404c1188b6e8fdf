#include "foundation/base/event.h"

#include <algorithm>
#include <system_error>

namespace qel {

DWORD ToWaitTime(Milliseconds timeout)
{
    return static_cast<DWORD>(std::clamp(timeout, Milliseconds::zero(), kForever).count());
}

std::optional<size_t> WaitForAny(std::initializer_list<HANDLE> handles, Milliseconds timeout)
{
    const auto count = static_cast<DWORD>(handles.size());
    const DWORD index = WaitForMultipleObjects(count, handles.begin(), FALSE, ToWaitTime(timeout)) - WAIT_OBJECT_0;
    if (index >= count)
        return std::nullopt;
    return index;
}

Event::Event(Kind kind) : handle_(CreateEventW(nullptr, kind == Kind::ManualReset, FALSE, nullptr))
{
    if (!handle_)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEventW");
}

} // namespace qel
