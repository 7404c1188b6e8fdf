#pragma once

#include "engine/manifest/rfm_manifest_diff.h"
#include "foundation/base/lock.h"

#include <deque>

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

    /// `StartFile`: how much of the temporary file stays. `Object`: its inflated size, once it is written.
    uint64_t size = 0;

    /// An `Object` as the server sent it, until it is written.
    Bytes data;
};

/// Hands items from one stage's thread to the next one's. Each side says when it leaves, so neither waits in vain.
class RFMWorkQueue
{
public:
    /// Waits while the queue holds its fill of object data. False when the consumer has left.
    bool Push(RFMWorkItem item);

    /// The producer leaves.
    void Close();

    /// Waits for the next item. Empty once the queue is closed and drained.
    std::optional<RFMWorkItem> Pop();

    /// The consumer leaves.
    void Abandon();

private:
    Mutex lock_;
    Condition changed_;
    std::deque<RFMWorkItem> items_;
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
