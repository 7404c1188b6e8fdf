#pragma once

#include "foundation/base/event.h"

#include <cstdint>

namespace qel {

/// A stopwatch that runs from its construction. A copy keeps the start.
class CTickCounter
{
public:
    void Restart() { start_ = GetTickCount64(); }
    Milliseconds Elapsed() const { return Milliseconds(GetTickCount64() - start_); }

private:
    uint64_t start_ = GetTickCount64();
};

} // namespace qel
