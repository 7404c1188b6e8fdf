#pragma once

#include <functional>

namespace qel {

/// Runs `work` on the system's thread pool, for blocking calls that nobody can afford to wait for; all other work
/// belongs on a `Thread`. The work must own all that it touches. This module stays loaded until it has returned.
/// False, with the last error set, when it couldn't be queued.
bool RunDetached(std::function<void()> work);

} // namespace qel
