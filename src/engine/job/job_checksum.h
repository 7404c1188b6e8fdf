#pragma once

#include "foundation/files/file.h"

namespace qel {

/// The Adler-32 of `length` bytes from `start`, as a piece of the job's work: it heeds pause and cancel, and the
/// first `counted` bytes go to the done bytes as they are read. Empty after a cancel or a failed read.
std::optional<uint32_t> GetFileAdler32WithProgress(File& file, uint64_t length, uint64_t counted, uint64_t start = 0);

} // namespace qel
