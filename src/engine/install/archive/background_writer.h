#pragma once

#include "foundation/base/lock.h"
#include "foundation/base/thread.h"
#include "foundation/files/file.h"

namespace qel {

/// Sums and writes the blocks of a file on a thread of its own, so that the next block can be unpacked meanwhile. One
/// block is taken at a time, in the order given: two buffers that take turns are enough. Without a thread of its own
/// it takes each block at once.
class BackgroundWriter
{
public:
    BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter();

    /// Hands over `block` to be added to the CRC-32 `crc` and written to `file`, once the block before it has been.
    /// False, with the last error set, when that one failed. `file`, `crc` and the bytes must stay until the next
    /// `Write` or `Finish` returns.
    [[nodiscard]] bool Write(File& file, ByteView block, uint32_t& crc);

    /// Waits until the last block has been taken. False, with the last error set, when it failed. Call it before
    /// anything else touches the file or the sum, also on the way out of a failure.
    [[nodiscard]] bool Finish();

private:
    void Run();

    Mutex mutex_;
    Condition changed_;
    File* file_ = nullptr;
    ByteView block_;
    uint32_t* crc_ = nullptr;
    bool busy_ = false;
    bool stopping_ = false;
    DWORD error_ = ERROR_SUCCESS;
    bool has_thread_ = false;
    Thread thread_;
};

} // namespace qel
