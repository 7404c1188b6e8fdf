#pragma once

#include "foundation/process/inter_proc_lock.h"

#include <cstdint>
#include <vector>

namespace qel {

/// The machine's last five launches, in "history.dat" (docs/formats.md). A game that is started again and again
/// within minutes is probably not starting at all.
class CExecutePattern
{
public:
    /// `launch_time` is the caller's, in milliseconds.
    void Record(uint32_t game_code, uint64_t launch_time, uint32_t serial_number);

    /// Once true, the history starts afresh.
    bool IsRepeatedExecution();

private:
    const CInterProcLock lock_{kHistoryLockName};
};

} // namespace qel
