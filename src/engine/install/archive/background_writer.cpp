/*
 * Hands one block at a time from the caller to a worker thread through fields guarded by `mutex_`.
 * `busy_` marks a block in flight: Write sets it, Run clears it after summing and writing, and
 * Finish waits for that. A failure therefore surfaces one call later.
 */
#include "engine/install/archive/background_writer.h"

#include "foundation/base/last_error.h"
#include "foundation/codec/checksum.h"

namespace qel {

BackgroundWriter::BackgroundWriter()
{
    has_thread_ = thread_.Start([this] { Run(); });
}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    changed_.NotifyAll();
    thread_.Join();
}

bool BackgroundWriter::Write(File& file, ByteView block, uint32_t& crc)
{
    if (!has_thread_)
    {
        crc = Crc32(block, crc);
        return file.Write(block);
    }

    const std::scoped_lock lock(mutex_);
    changed_.Wait(mutex_, [this] { return !busy_; });
    // The failure of the previous block is reported once and cleared, and the new `block` is not
    // taken.
    if (error_ != ERROR_SUCCESS)
        return FailWith(std::exchange(error_, ERROR_SUCCESS));
    file_ = &file;
    block_ = block;
    crc_ = &crc;
    busy_ = true;
    changed_.NotifyAll();
    return true;
}

bool BackgroundWriter::Finish()
{
    if (!has_thread_)
        return true;

    const std::scoped_lock lock(mutex_);
    changed_.Wait(mutex_, [this] { return !busy_; });
    return error_ == ERROR_SUCCESS || FailWith(std::exchange(error_, ERROR_SUCCESS));
}

void BackgroundWriter::Run()
{
    for (;;)
    {
        File* file = nullptr;
        ByteView block;
        uint32_t* crc = nullptr;
        {
            const std::scoped_lock lock(mutex_);
            changed_.Wait(mutex_, [this] { return busy_ || stopping_; });
            // Testing `busy_` before quitting lets a block handed over just before destruction
            // still be written.
            if (!busy_)
                return;
            file = file_;
            block = block_;
            crc = crc_;
        }

        *crc = Crc32(block, *crc);
        // The last error belongs to a thread, so it travels back in `error_`.
        const DWORD error = file->Write(block) ? ERROR_SUCCESS : GetLastError();
        {
            const std::scoped_lock lock(mutex_);
            busy_ = false;
            error_ = error;
        }
        changed_.NotifyAll();
    }
}

} // namespace qel
