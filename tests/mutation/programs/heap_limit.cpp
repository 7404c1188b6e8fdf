// The linker's --wrap leads every allocation of the program here: operator new's, zlib's and RapidJSON's alike.
// Leaks add up from input to input, so a long run finds those too.

#include "foundation/base/bytes.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

/// An envelope may rightly ask for 16 MiB, and no input is larger than a sixty-fourth of that.
constexpr int64_t kHeapLimit = 64 * qel::kMiB;

std::atomic<int64_t> bytes_in_use;

void CheckRoomFor(double size)
{
    if (bytes_in_use + size <= kHeapLimit)
        return;
    std::fprintf(stderr, "runaway allocation: %.0f bytes on top of %lld\n", size, bytes_in_use.load());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

int64_t SizeOf(void* block)
{
    return block ? _msize(block) : 0;
}

void* Counted(void* block)
{
    bytes_in_use += SizeOf(block);
    return block;
}

} // namespace

extern "C" {

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);

void* __wrap_malloc(size_t size)
{
    CheckRoomFor(size);
    return Counted(__real_malloc(size));
}

void* __wrap_calloc(size_t count, size_t size)
{
    CheckRoomFor(static_cast<double>(count) * size);
    return Counted(__real_calloc(count, size));
}

void* __wrap_realloc(void* block, size_t size)
{
    bytes_in_use -= SizeOf(block);
    CheckRoomFor(size);
    return Counted(__real_realloc(block, size));
}

void __wrap_free(void* block)
{
    bytes_in_use -= SizeOf(block);
    __real_free(block);
}

} // extern "C"
