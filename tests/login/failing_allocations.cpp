#include "login/failing_allocations.h"

#include "foundation/base/win32.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace qel::test {
namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// One thread at a time, named by its id: every thread allocates, and a check here must cost next to nothing.
std::atomic<DWORD> failing_thread = 0;
std::atomic<size_t> smallest_failing = kNone;
std::atomic<size_t> failed = 0;

bool MustFail(size_t size)
{
    return size >= smallest_failing.load(std::memory_order_relaxed) &&
           failing_thread.load(std::memory_order_relaxed) == GetCurrentThreadId();
}

} // namespace

FailingAllocations::FailingAllocations(size_t smallest) : previous_(smallest_failing.exchange(smallest))
{
    failing_thread = GetCurrentThreadId();
}

FailingAllocations::~FailingAllocations()
{
    smallest_failing = previous_;
    if (previous_ == kNone)
        failing_thread = 0;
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
    if (qel::test::MustFail(size))
    {
        ++qel::test::failed;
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
