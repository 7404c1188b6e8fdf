#include "engine/job/job_checksum.h"

#include "engine/job/job_state.h"
#include "foundation/codec/checksum.h"

#include <algorithm>

namespace qel {

std::optional<uint32_t> GetFileAdler32WithProgress(File& file, uint64_t length, uint64_t counted, uint64_t start)
{
    Bytes buffer(static_cast<size_t>(std::min<uint64_t>(length, kFileBlockSize)));
    uint32_t checksum = kChecksumSeed;

    for (uint64_t offset = 0; offset < length; offset += buffer.size())
    {
        const std::span block(buffer.data(), static_cast<size_t>(std::min<uint64_t>(length - offset, buffer.size())));
        if (!Job().ShouldContinue() || !file.ReadAt(start + offset, block))
            return std::nullopt;

        checksum = Adler32(block, checksum);
        if (offset < counted)
            Job().AddDoneBytes(std::min<uint64_t>(block.size(), counted - offset));
    }
    return checksum;
}

} // namespace qel
