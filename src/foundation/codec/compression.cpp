#include "foundation/codec/compression.h"

#include "foundation/base/scope_exit.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace qel {
namespace {

constexpr size_t kBlockSize = 256 * kKiB;
constexpr std::array<uint8_t, 2> kGzipMagic{0x1F, 0x8B};

int WindowBits(DeflateFormat format)
{
    constexpr int kGzipWrapper = 16;
    if (format == DeflateFormat::Raw)
        return -MAX_WBITS;
    return format == DeflateFormat::Gzip ? MAX_WBITS + kGzipWrapper : MAX_WBITS;
}

struct StepResult
{
    int code;
    size_t produced;
};

/// One call of `inflate` or `deflate`, which drops what it used from the front of `input`.
StepResult RunZlib(int (*run)(z_stream*, int), int flush, z_stream& stream, ByteView& input, std::span<uint8_t> output)
{
    constexpr size_t kMostAtOnce = std::numeric_limits<uInt>::max();
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(std::min(input.size(), kMostAtOnce));
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(std::min(output.size(), kMostAtOnce));

    const int code = run(&stream, flush);
    input = input.subspan(static_cast<size_t>(stream.next_in - input.data()));
    return {code, static_cast<size_t>(stream.next_out - output.data())};
}

} // namespace

Inflater::Inflater(DeflateFormat format, uint64_t limit) : stream_(std::make_unique<z_stream>()), limit_(limit)
{
    if (const int result = inflateInit2(stream_.get(), WindowBits(format)); result != Z_OK)
    {
        status_ = InflateStatus::Unready;
        zlib_error_ = result;
    }
}

Inflater::~Inflater()
{
    inflateEnd(stream_.get());
}

bool Inflater::Feed(ByteView input, const Sink& sink)
{
    if (!block_)
        block_ = std::make_unique_for_overwrite<uint8_t[]>(kBlockSize);

    const auto is_sound = [this] { return status_ == InflateStatus::NeedsMore || Finished(); };
    while (status_ == InflateStatus::NeedsMore)
    {
        const size_t produced = Step(input, {block_.get(), kBlockSize});
        if (is_sound() && produced > 0 && !sink({block_.get(), produced}))
            status_ = InflateStatus::Stopped;

        // After a full block, zlib may still hold output for input that it has already taken.
        if (input.empty() && produced < kBlockSize)
            break;
    }
    return is_sound();
}

size_t Inflater::Step(ByteView& input, std::span<uint8_t> output)
{
    const auto run = [&](std::span<uint8_t> room) -> size_t {
        if (status_ != InflateStatus::NeedsMore || room.empty())
            return 0;

        const StepResult result = RunZlib(inflate, Z_NO_FLUSH, *stream_, input, room);
        Note(result.code);
        return result.produced;
    };

    const auto allowed = static_cast<size_t>(std::min<uint64_t>(output.size(), limit_ - total_out_));
    const size_t produced = run(output.first(allowed));
    total_out_ += produced;

    // At the limit, only the stream's end may follow.
    std::array<uint8_t, 1> excess{};
    if (total_out_ == limit_ && run(excess) > 0)
        status_ = InflateStatus::TooLarge;
    return produced;
}

void Inflater::Reset(uint64_t limit)
{
    limit_ = limit;
    total_out_ = 0;
    if (status_ == InflateStatus::Unready)
        return;

    status_ = InflateStatus::NeedsMore;
    zlib_error_ = Z_OK;
    Note(inflateReset(stream_.get()));
}

void Inflater::Note(int zlib_result)
{
    if (zlib_result == Z_STREAM_END)
    {
        status_ = InflateStatus::Finished;
    }
    else if (zlib_result != Z_OK && zlib_result != Z_BUF_ERROR)
    {
        status_ = InflateStatus::Corrupt;
        zlib_error_ = zlib_result;
    }
}

GzipReader::GzipReader(Source source)
    : source_(std::move(source)), inflater_(DeflateFormat::Gzip, kNoInflateLimit),
      block_(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize))
{
}

std::optional<size_t> GzipReader::Read(std::span<uint8_t> output)
{
    if (state_ == State::AtStart)
        state_ = FindMember(State::Plain);

    size_t filled = 0;
    while (filled < output.size() && (state_ == State::Plain || state_ == State::InMember))
    {
        const std::span<uint8_t> room = output.subspan(filled);
        filled += state_ == State::Plain ? CopyPlain(room) : InflateMember(room);
    }

    if (state_ == State::Failed)
        return std::nullopt;
    return filled;
}

/// Reads until `wanted` bytes are pending or the file ends. False on a read error.
bool GzipReader::Buffer(size_t wanted)
{
    while (pending_.size() < wanted)
    {
        const size_t kept = pending_.size();
        if (kept > 0)
            std::memmove(block_.get(), pending_.data(), kept);

        const std::optional<size_t> added = source_({block_.get() + kept, kBlockSize - kept});
        pending_ = {block_.get(), kept + added.value_or(0)};
        if (pending_.size() == kept)
            return added.has_value();
    }
    return true;
}

GzipReader::State GzipReader::FindMember(State otherwise)
{
    if (!Buffer(kGzipMagic.size()))
        return State::Failed;
    if (!AsText(pending_).starts_with(AsText(kGzipMagic)))
        return otherwise;

    inflater_.Reset(kNoInflateLimit);
    return State::InMember;
}

size_t GzipReader::CopyPlain(std::span<uint8_t> output)
{
    if (!Buffer(1))
        state_ = State::Failed;
    else if (pending_.empty())
        state_ = State::AtEnd;

    const size_t count = std::min(pending_.size(), output.size());
    std::ranges::copy(pending_.first(count), output.begin());
    pending_ = pending_.subspan(count);
    return count;
}

size_t GzipReader::InflateMember(std::span<uint8_t> output)
{
    // A member ends with its checksum, so a file that ends before the inflater does was cut short.
    if (!Buffer(1) || pending_.empty())
    {
        state_ = State::Failed;
        return 0;
    }

    const size_t produced = inflater_.Step(pending_, output);
    if (inflater_.Finished())
        state_ = FindMember(State::AtEnd);
    else if (inflater_.Status() != InflateStatus::NeedsMore)
        state_ = State::Failed;
    return produced;
}

std::optional<Bytes> Inflate(ByteView packed, DeflateFormat format, size_t limit)
{
    Bytes plain;
    const auto collect = [&plain](ByteView piece) {
        Append(plain, piece);
        return true;
    };

    Inflater inflater(format, limit);
    if (!inflater.Feed(packed, collect) || !inflater.Finished())
        return std::nullopt;
    return plain;
}

std::optional<Bytes> Deflate(ByteView plain, DeflateFormat format, int level)
{
    constexpr int kMemoryLevel = 8;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, WindowBits(format), kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    const ScopeExit end_stream([&stream] { deflateEnd(&stream); });

    Bytes packed(deflateBound(&stream, static_cast<uLong>(plain.size())));
    const StepResult result = RunZlib(deflate, Z_FINISH, stream, plain, packed);
    if (result.code != Z_STREAM_END || !plain.empty())
        return std::nullopt;

    packed.resize(result.produced);
    return packed;
}

} // namespace qel
