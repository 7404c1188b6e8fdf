#include "foundation/files/checksum.h"

#include "foundation/base/last_error.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace qel {
namespace {

using Fold = uint32_t (*)(ByteView bytes, uint32_t sum);

std::optional<uint32_t> SumRange(File& file, uint64_t offset, uint64_t length, Fold fold)
{
    const std::optional<uint64_t> size = file ? file.Size() : std::nullopt;
    if (!size)
        return std::nullopt;
    if (offset > *size)
    {
        SetLastError(ERROR_HANDLE_EOF);
        return std::nullopt;
    }

    const uint64_t end = length == 0 || length > *size - offset ? *size : offset + length;
    const auto block_size_at = [end](uint64_t position) {
        return static_cast<size_t>(std::min<uint64_t>(end - position, kFileBlockSize));
    };
    // One block for the whole range, on the heap: a worker's stack is no place for 64 KiB.
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(block_size_at(offset));

    uint32_t sum = kChecksumSeed;
    while (offset < end)
    {
        const std::span block(buffer.get(), block_size_at(offset));
        if (!file.ReadAt(offset, block))
            return std::nullopt;
        sum = fold(block, sum);
        offset += block.size();
    }
    return sum;
}

} // namespace

std::optional<uint32_t> GetHandleAdler32(File& file, uint64_t offset, uint64_t length)
{
    const std::optional<uint32_t> sum = SumRange(file, offset, length, Adler32);
    const KeepLastError keep_error;
    std::ignore = file.Seek(0);
    return sum;
}

std::optional<uint32_t> GetFileAdler32(const std::wstring& path, uint64_t offset, uint64_t length)
{
    File file = File::Open(path, File::Mode::Read);
    return SumRange(file, offset, length, Adler32);
}

std::optional<uint32_t> GetFileCrc32(const std::wstring& path, uint64_t offset, uint64_t length)
{
    File file = File::Open(path, File::Mode::Read);
    return SumRange(file, offset, length, Crc32);
}

} // namespace qel
