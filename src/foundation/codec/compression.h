#pragma once

#include "foundation/base/bytes.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>

struct z_stream_s;

namespace qel {

/// What surrounds the deflate data.
enum class DeflateFormat
{
    Raw,  ///< Nothing, as in a zip entry.
    Zlib, ///< RFC 1950.
    Gzip, ///< RFC 1952.
};

enum class InflateStatus
{
    NeedsMore, ///< Sound so far. If no more input comes, the stream was cut short.
    Finished,  ///< The stream ended and its own checksum, if it has one, matched.
    Corrupt,   ///< `Inflater::ZlibError` tells why.
    TooLarge,  ///< The stream holds more than the limit. Nothing beyond the limit was handed out.
    Stopped,   ///< The sink gave up.
    Unready,   ///< zlib couldn't set the inflater up, and `ZlibError` tells why. `Reset` doesn't change it.
};

constexpr uint64_t kNoInflateLimit = std::numeric_limits<uint64_t>::max();
constexpr int kDefaultDeflateLevel = 6;

/// Inflates one stream whose input arrives in pieces. Any status but `NeedsMore` is final: later input is ignored.
class Inflater
{
public:
    /// Takes the next piece of output; false stops the inflater.
    using Sink = std::function<bool(ByteView)>;

    /// `limit` is the most output that the caller will accept.
    Inflater(DeflateFormat format, uint64_t limit);
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater();

    /// Inflates all of `input` into `sink`. True while the status is `NeedsMore` or `Finished`.
    [[nodiscard]] bool Feed(ByteView input, const Sink& sink);

    /// Inflates until `input` is used up or `output` is full. Drops what it used from the front of `input`, and returns
    /// the number of bytes written.
    size_t Step(ByteView& input, std::span<uint8_t> output);

    /// Makes ready for another stream of the same format, keeping the buffers.
    void Reset(uint64_t limit);

    InflateStatus Status() const { return status_; }
    bool Finished() const { return status_ == InflateStatus::Finished; }
    uint64_t TotalOut() const { return total_out_; }

    /// zlib's code for a `Corrupt` or `Unready` status, for the log; else 0.
    int ZlibError() const { return zlib_error_; }

private:
    void Note(int zlib_result);

    std::unique_ptr<z_stream_s> stream_;
    std::unique_ptr<uint8_t[]> block_;
    uint64_t limit_;
    uint64_t total_out_ = 0;
    InflateStatus status_ = InflateStatus::NeedsMore;
    int zlib_error_ = 0;
};

/// Reads a gzip file's content on demand. Like gzip's own tools, it joins concatenated members, ignores other bytes
/// behind them, and passes data without a gzip header through unchanged.
class GzipReader
{
public:
    /// Puts the file's next bytes into the buffer and returns how many: 0 at the end, nothing on a read error.
    using Source = std::function<std::optional<size_t>(std::span<uint8_t>)>;

    explicit GzipReader(Source source);

    /// Fills `output`, short only at the end of the content. Empty when the file is corrupt, cut short or unreadable.
    /// Read up to the end to have the file's own checksum verified.
    std::optional<size_t> Read(std::span<uint8_t> output);

private:
    enum class State
    {
        AtStart,
        Plain,
        InMember,
        AtEnd,
        Failed,
    };

    bool Buffer(size_t wanted);
    State FindMember(State otherwise);
    size_t CopyPlain(std::span<uint8_t> output);
    size_t InflateMember(std::span<uint8_t> output);

    Source source_;
    Inflater inflater_;
    std::unique_ptr<uint8_t[]> block_;
    ByteView pending_;
    State state_ = State::AtStart;
};

/// The content of one whole stream. Empty when it is corrupt, cut short or longer than `limit`.
std::optional<Bytes> Inflate(ByteView packed, DeflateFormat format, size_t limit);

/// Empty only when zlib can't get its memory or `level` is not 0 to 9.
std::optional<Bytes> Deflate(ByteView plain, DeflateFormat format, int level = kDefaultDeflateLevel);

} // namespace qel
