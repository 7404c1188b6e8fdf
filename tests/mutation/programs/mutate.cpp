// Feeds one reader its samples, which it must accept, and then damaged copies of them.
//
//     mutate READER SEED COUNT     prints how many of the copies were accepted
//
// The samples are "sample0", "sample1" and so on in the current folder. The file "current" there always holds the input
// in hand, so it is still known after any kind of death.

#include "mutator.h"
#include "readers.h"

#include "engine/facade/job_facades.h"
#include "foundation/files/file.h"
#include "foundation/text/numbers.h"

#include <algorithm>
#include <cstdio>

namespace qel::test {
namespace {

struct CurrentInput
{
    uint32_t number; ///< From 1; 0 for a sample.
    uint32_t size;
    uint8_t bytes[kMaxInputSize];
};

/// The view stays until the process ends.
CurrentInput* MapCurrentInput()
{
    const File file = File::Open(L"current", File::Mode::OpenOrCreate);
    const UniqueHandle section(
        CreateFileMappingW(file.Handle(), nullptr, PAGE_READWRITE, 0, sizeof(CurrentInput), nullptr));
    return static_cast<CurrentInput*>(MapViewOfFile(section.Get(), FILE_MAP_WRITE, 0, 0, 0));
}

/// The end of room for one input. The page behind it can't be read, so reading too far is a crash.
uint8_t* AllocateFence()
{
    void* const room = VirtualAlloc(nullptr, 2 * kMaxInputSize, MEM_RESERVE, PAGE_NOACCESS);
    return static_cast<uint8_t*>(VirtualAlloc(room, kMaxInputSize, MEM_COMMIT, PAGE_READWRITE)) + kMaxInputSize;
}

std::vector<Bytes> LoadSamples(const Reader& reader)
{
    std::vector<Bytes> samples;
    while (const std::optional<Bytes> file = ReadWholeFile(L"sample" + std::to_wstring(samples.size()), kMaxInputSize))
        samples.push_back(reader.convert_sample ? reader.convert_sample(*file) : *file);
    return samples;
}

int Run(const Reader& reader, uint32_t seed, uint32_t count)
{
    const std::vector<Bytes> samples = LoadSamples(reader);
    CurrentInput* const current = MapCurrentInput();
    uint8_t* const fence = AllocateFence();
    if (samples.empty() || !current)
        return EXIT_FAILURE;
    const JobLease job = TakeJob(JobKind::Patch);
    if (!job)
        return EXIT_FAILURE;

    const auto feed = [&](uint32_t number, ByteView input) {
        current->number = number;
        current->size = static_cast<uint32_t>(input.size());
        std::ranges::copy(input, current->bytes);
        std::ranges::copy(input, fence - input.size());
        return reader.read({fence - input.size(), fence});
    };

    if (!std::ranges::all_of(samples, [&](const Bytes& sample) { return feed(0, sample); }))
    {
        std::puts("a sound sample was refused");
        return EXIT_FAILURE;
    }

    uint32_t accepted = 0;
    for (uint32_t number = 1; number <= count; ++number)
        accepted += feed(number, Mutate(samples, seed, number));
    std::printf("%u accepted\n", accepted);
    return EXIT_SUCCESS;
}

} // namespace
} // namespace qel::test

int wmain(int count, wchar_t** arguments)
{
    using namespace qel;

    const test::Reader* reader = count == 4 ? test::FindReader(arguments[1]) : nullptr;
    if (!reader)
        return EXIT_FAILURE;
    return test::Run(*reader, ParseNumber<uint32_t>(arguments[2]).value(), ParseNumber<uint32_t>(arguments[3]).value());
}
