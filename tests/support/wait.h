#pragma once

#include "foundation/base/event.h"

#include <functional>

namespace qel::test {

/// Long enough for a busy machine, and longer by the factor QEL_SLOWDOWN on an emulated one. Only a failing test ever
/// waits this long.
extern const Milliseconds kPatience;

/// Dispatches the messages that wait for this thread, but for a quit message, which stays.
void PumpMessages();

/// Waits for `condition`, dispatching this thread's messages meanwhile. False when patience ran out.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, Milliseconds patience = kPatience);

} // namespace qel::test
