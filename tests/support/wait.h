#pragma once

#include "foundation/base/event.h"

#include <gtest/gtest.h>

#include <functional>

namespace qel::test {

/// Long enough for a busy machine, and longer by the factor QEL_SLOWDOWN on an emulated one. Only a failing test ever
/// waits this long.
extern const Milliseconds kPatience;

/// Dispatches the messages that wait for this thread, but for a quit message, which stays.
void PumpMessages();

/// Waits for `condition`, dispatching this thread's messages meanwhile. False when patience ran out. Once a wait of a
/// case has run out, the case has failed, and all its later waits together get only a few seconds more: one fault
/// mustn't add a full patience for each wait after it and run the case past the rig's limit, which loses its report.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, Milliseconds patience = kPatience);

/// Gives each case its whole patience anew.
class RenewPatience : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override;
};

} // namespace qel::test
