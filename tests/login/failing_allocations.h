#pragma once

#include <cstddef>

namespace qel::test {

/// While it lives, every allocation by `new` of at least `smallest` bytes on this thread fails as the heap's would.
/// One thread at a time.
class FailingAllocations
{
public:
    explicit FailingAllocations(size_t smallest = 0);
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    ~FailingAllocations();

    /// How many allocations have failed so far.
    size_t Failed() const;

private:
    size_t previous_;
};

} // namespace qel::test
