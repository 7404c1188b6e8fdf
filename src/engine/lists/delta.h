#pragma once

#include "foundation/base/byte_reader.h"
#include "foundation/codec/compression.h"
#include "foundation/files/file.h"

#include <functional>

namespace qel {

/// One command of a delta stream (docs/formats.md).
struct DeltaCommand
{
    enum class Kind
    {
        End,
        Add,  ///< `length` bytes follow in the stream.
        Copy, ///< `length` bytes of the old file, from `offset`.
    };

    Kind kind = Kind::End;
    uint64_t offset = 0;
    uint32_t length = 0;

    bool operator==(const DeltaCommand&) const = default;
};

/// A command that is cut short reads as the end.
DeltaCommand ReadDeltaCommand(ByteReader& reader);

/// Takes the next block of a delta's output; false stops the delta.
using DeltaSink = std::function<bool(ByteView)>;

/// Hands `sink` what the delta makes of `old_file`, at most `limit` bytes. False when the sink or a cancel stopped it.
/// A damaged delta is not an error here: it gives the wrong output, which the caller's checksum tells.
bool RunDelta(GzipReader& delta, File& old_file, uint64_t limit, const DeltaSink& sink);

} // namespace qel
