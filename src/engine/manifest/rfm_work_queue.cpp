/*
 * Items wait in a map sorted by place, and written buffers come back through a small pool. One
 * condition serves both sides of a queue, so each change of its state wakes all waiters to test
 * their own predicate again.
 */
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
    const bool ordered = order_ == Order::ByPlace;
    // A `ByPlace` queue full of later places still lets the next one in: `Pop` waits for just that
    // item, so holding it back would stop both sides for good.
    changed_.Wait(lock_,
                  [&] { return abandoned_ || data_size_ < kMaxQueuedData || (ordered && item.place == popped_); });
    if (abandoned_)
        return false;

    const uint64_t place = ordered ? item.place : pushed_++;
    data_size_ += item.data.capacity();
    items_.emplace(place, std::move(item));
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
    changed_.Wait(lock_, [this] { return closed_ || HoldsNext(); });
    // Places 0, 1 and 3 in a closed queue give two items and then nothing, since 2 is missing.
    if (!HoldsNext())
        return std::nullopt;

    RFMWorkItem item = std::move(items_.extract(items_.begin()).mapped());
    item.place = popped_++;
    data_size_ -= item.data.capacity();
    changed_.NotifyAll();
    return item;
}

bool RFMWorkQueue::HoldsNext() const
{
    return !items_.empty() && items_.begin()->first == popped_;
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
    // With six spares held, the buffer is freed instead of kept.
    if (spare_.size() < kMaxSpareBuffers)
        spare_.push_back(std::move(buffer));
}

} // namespace qel
