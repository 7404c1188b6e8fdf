#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qel::bench {

inline PROCESS_MEMORY_COUNTERS MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

/// Runs `work` and prints the figures that the harness reads: "seconds", and "peak_mib" above the idle process.
/// Gives the program's exit code, a failure when `work` answered false.
template <typename Work>
int Measure(Work work)
{
    const size_t idle = MemoryCounters().WorkingSetSize;
    const auto start = std::chrono::steady_clock::now();
    const bool succeeded = work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto growth = static_cast<double>(MemoryCounters().PeakWorkingSetSize - idle);

    std::printf("{\"seconds\": %.6f, \"peak_mib\": %.1f}\n", elapsed.count(), growth / kMiB);
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace qel::bench
