#pragma once

#include "engine/manifest/rfm_manifest_diff.h"
#include "foundation/base/lock.h"

#include <map>

namespace qel {

/// What travels through the pipeline. Each file is one `StartFile`, its missing objects in order, and one `EndFile`.
struct RFMWorkItem
{
    enum class Kind
    {
        StartFile,
        Object,
        EndFile,
    };

    const std::wstring& ObjectHash() const { return route.source->objects[index]; }

    Kind kind = Kind::StartFile;
    RFMFileRoute route;

    /// Of an `Object`, among the objects of the route's source.
    size_t index = 0;

    /// `StartFile`: how much of the temporary file stays. `Object`: its inflated size, once it is checked.
    uint64_t size = 0;

    /// Its place in the stream of items, counted as it leaves a queue.
    uint64_t place = 0;

    /// An `Object`'s content, inflated and checked against its hash, until it is written.
    Bytes data;
    bool verified = false;
};

/// Hands items from one stage to the next. Each side says when it leaves, so neither waits in vain.
class RFMWorkQueue
{
public:
    enum class Order
    {
        /// Items leave as they came.
        AsPushed,

        /// Items leave by the places that the queue before gave them: threads that finish items out of turn still
        /// hand them on in turn. Every item that left the queue before must come, or the consumer must leave.
        ByPlace,
    };

    explicit RFMWorkQueue(Order order = Order::AsPushed) : order_(order) {}

    /// Waits while the queue holds its fill of object data, unless the item is the next to leave. False when the
    /// consumer has left.
    bool Push(RFMWorkItem item);

    /// The producers leave.
    void Close();

    /// Waits for the next item, and gives it its place. Empty once the queue is closed and the next item isn't in it.
    std::optional<RFMWorkItem> Pop();

    /// The consumer leaves.
    void Abandon();

private:
    bool HoldsNext() const;

    const Order order_;
    Mutex lock_;
    Condition changed_;
    std::map<uint64_t, RFMWorkItem> items_;
    uint64_t pushed_ = 0;
    uint64_t popped_ = 0;
    size_t data_size_ = 0;
    bool closed_ = false;
    bool abandoned_ = false;
};

/// Takes the memory of written objects back to the download stage: fresh pages cost more than inflating does.
class RFMBufferPool
{
public:
    /// Without memory when none is spare.
    Bytes Take();

    void Return(Bytes buffer);

private:
    Mutex lock_;
    std::vector<Bytes> spare_;
};

} // namespace qel
