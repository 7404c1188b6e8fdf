#pragma once

#include "foundation/base/event.h"

#include <functional>

namespace qel {

enum class LoopEnd
{
    Done,
    TimedOut,
    /// WM_QUIT arrived. It has been posted again, so that every outer loop ends too.
    Quit,
};

struct LoopOptions
{
    Milliseconds timeout = kForever;
    /// Sees each queued message first; true consumes it.
    std::function<bool(const MSG&)> filter = nullptr;
};

/// Serves the thread's windows until `done` holds. It is asked at the start and after every message, sent or posted,
/// so loops can nest and each has an end of its own. Another thread that changes the answer must post a message.
LoopEnd RunMessageLoop(const std::function<bool()>& done, const LoopOptions& options = {});

} // namespace qel
