#include "login/failing_allocations.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

namespace qel::test {
namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

thread_local size_t smallest_failing = kNone;
thread_local size_t failed = 0;

} // namespace

FailingAllocations::FailingAllocations(size_t smallest) : previous_(std::exchange(smallest_failing, smallest)) {}

FailingAllocations::~FailingAllocations()
{
    smallest_failing = previous_;
}

size_t FailingAllocations::Failed() const
{
    return failed;
}

} // namespace qel::test

// Replaces the program's own, and behaves as it does until a test asks for failures. The other forms of `new` come
// here, and every `delete` frees with `free`.
void* operator new(std::size_t size)
{
    using namespace qel::test;
    if (size >= smallest_failing)
    {
        ++failed;
        throw std::bad_alloc();
    }

    for (;;)
    {
        if (void* memory = std::malloc(size == 0 ? 1 : size))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
