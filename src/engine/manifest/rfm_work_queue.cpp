#include "engine/manifest/rfm_work_queue.h"

namespace qel {
namespace {

/// Enough to ride out a hiccup of the disk, and a fast server can't fill the memory.
constexpr size_t kMaxQueuedData = 16 * kMiB;
constexpr size_t kMaxSpareBuffers = 6;

} // namespace

bool RFMWorkQueue::Push(RFMWorkItem item)
{
    const std::scoped_lock held(lock_);
    changed_.Wait(lock_, [this] { return abandoned_ || data_size_ < kMaxQueuedData; });
    if (abandoned_)
        return false;

    data_size_ += item.data.capacity();
    items_.push_back(std::move(item));
    changed_.NotifyAll();
    return true;
}

void RFMWorkQueue::Close()
{
    const std::scoped_lock held(lock_);
    closed_ = true;
    changed_.NotifyAll();
}

std::optional<RFMWorkItem> RFMWorkQueue::Pop()
{
    const std::scoped_lock held(lock_);
    changed_.Wait(lock_, [this] { return closed_ || !items_.empty(); });
    if (items_.empty())
        return std::nullopt;

    RFMWorkItem item = std::move(items_.front());
    items_.pop_front();
    data_size_ -= item.data.capacity();
    changed_.NotifyAll();
    return item;
}

void RFMWorkQueue::Abandon()
{
    const std::scoped_lock held(lock_);
    abandoned_ = true;
    changed_.NotifyAll();
}

Bytes RFMBufferPool::Take()
{
    const std::scoped_lock held(lock_);
    if (spare_.empty())
        return {};

    Bytes buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
}

void RFMBufferPool::Return(Bytes buffer)
{
    const std::scoped_lock held(lock_);
    if (spare_.size() < kMaxSpareBuffers)
        spare_.push_back(std::move(buffer));
}

} // namespace qel
