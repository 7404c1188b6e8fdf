#pragma once

#include "foundation/base/bytes.h"

namespace qel::test {

constexpr size_t kMaxInputSize = 256 * kKiB;

/// One of the samples, damaged in a few ways. It depends on the arguments alone, so any input can be made again.
Bytes Mutate(std::span<const Bytes> samples, uint32_t seed, uint32_t number);

} // namespace qel::test
