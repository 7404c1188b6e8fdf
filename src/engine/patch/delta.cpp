#include "engine/patch/delta.h"

#include "engine/job/job_state.h"
#include "foundation/base/thread.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace qel {
namespace {

constexpr size_t kHeaderSize = 4;
constexpr size_t kLongestCommand = 13;

// The output is made this much at a time, and its copies are read in the old file's order: the larger a batch, the
// more of a delta's scattered copies lie close enough together to be read as one.
constexpr size_t kBatchSize = 16 * kMiB;

// A command byte is the copy flag, two bits for the form, and the lowest five bits of the length.
constexpr uint8_t kCopyFlag = 0x80;
constexpr int kShortLengthBits = 5;
constexpr uint8_t kShortLengthMask = 0x1F;
constexpr uint8_t kFormMask = 3;

/// How many bytes follow a copy's command byte, by its form.
struct CopyForm
{
    int offset_bytes;
    int length_bytes;
};

constexpr CopyForm kCopyForms[] = {{2, 0}, {2, 1}, {3, 1}, {4, 3}};

uint32_t ReadNumber(ByteReader& reader, int size)
{
    uint32_t number = 0;
    for (int i = 0; i < size; ++i)
        number |= uint32_t{reader.LittleEndian<uint8_t>()} << (8 * i);
    return number;
}

/// The delta stream, a block at a time. It ends early when it is damaged or the job is cancelled.
class DeltaInput
{
public:
    explicit DeltaInput(GzipReader& source) : source_(source), buffer_(kFileBlockSize) { Take(kHeaderSize); }

    DeltaCommand NextCommand()
    {
        if (pending_.size() < kLongestCommand)
            Refill();

        ByteReader reader(pending_);
        const DeltaCommand command = ReadDeltaCommand(reader);
        pending_ = pending_.subspan(reader.Position());
        return command;
    }

    /// Up to `most` bytes; none only at the end.
    ByteView Take(size_t most)
    {
        if (pending_.empty())
            Refill();

        const ByteView taken = pending_.first(std::min(most, pending_.size()));
        pending_ = pending_.subspan(taken.size());
        return taken;
    }

private:
    void Refill()
    {
        const size_t kept = pending_.size();
        if (kept != 0)
            std::memmove(buffer_.data(), pending_.data(), kept);

        const size_t added = Job().ShouldContinue() ? source_.Read(std::span(buffer_).subspan(kept)).value_or(0) : 0;
        pending_ = {buffer_.data(), kept + added};
    }

    GzipReader& source_;
    Bytes buffer_;
    ByteView pending_;
};

/// A run of a copy command that lands in the current batch: `length` bytes of the old file from `offset`, for the
/// batch's bytes from `place` on.
struct Piece
{
    uint64_t offset;
    size_t place;
    size_t length;
};

/// Neighbouring pieces that one read of the old file brings in.
struct Span
{
    uint64_t offset;
    size_t length;
    std::span<Piece> pieces;
};

/// Reads the old file for a batch of copies in the order of the file, on several threads at once. A delta may copy
/// from anywhere, and each read costs a system call, so pieces that lie close together are read as one span and
/// the spans are shared out among the readers.
class OldFileReader
{
public:
    explicit OldFileReader(File& file) : file_size_(file.Size().value_or(0)) { readers_.push_back({&file}); }

    uint64_t Size() const { return file_size_; }

    /// Fills each piece's place in `batch`. Gives the first place that couldn't be read, or the batch's size.
    size_t Fill(std::vector<Piece>& pieces, std::span<uint8_t> batch)
    {
        std::ranges::sort(pieces, {}, &Piece::offset);
        const std::vector<Span> spans = GatherSpans(pieces);
        const std::vector<std::span<const Span>> shares = ShareOut(spans, ReadersFor(pieces.size()));

        std::vector<Thread> helpers(shares.size() - 1);
        for (size_t i = 1; i < shares.size(); ++i)
        {
            if (!helpers[i - 1].Start([&, i] { readers_[i].Read(shares[i], batch); }))
                readers_[i].Read(shares[i], batch);
        }
        readers_.front().Read(shares.front(), batch);
        for (Thread& helper : helpers)
            helper.Join();

        size_t failed_at = batch.size();
        for (Reader& reader : readers_)
            failed_at = std::min(std::exchange(reader.failed_at, SIZE_MAX), failed_at);
        return failed_at;
    }

private:
    // A read costs about as much as copying this many bytes more, so closer pieces are read together.
    static constexpr uint64_t kLargestGap = 16 * kKiB;
    static constexpr size_t kLargestSpan = kMiB;
    static constexpr size_t kMostReaders = 4;
    // Fewer pieces than this are not worth a thread.
    static constexpr size_t kPiecesForAReader = 512;

    /// One handle of the old file, with its own position, and a buffer for spans.
    struct Reader
    {
        File* file;
        File own{};
        Bytes span_buffer{};
        size_t failed_at = SIZE_MAX;

        void Read(std::span<const Span> spans, std::span<uint8_t> batch)
        {
            for (const Span& span : spans)
            {
                if (!ReadSpan(span, batch))
                    failed_at = std::min(failed_at, std::ranges::min(span.pieces, {}, &Piece::place).place);
            }
        }

        bool ReadSpan(const Span& span, std::span<uint8_t> batch)
        {
            if (span.pieces.size() == 1)
                return file->Seek(span.offset) && file->ReadExactly(batch.subspan(span.pieces[0].place, span.length));

            span_buffer.resize(kLargestSpan);
            const std::span<uint8_t> bytes(span_buffer.data(), span.length);
            if (!file->Seek(span.offset) || !file->ReadExactly(bytes))
                return false;
            for (const Piece& piece : span.pieces)
                std::memcpy(&batch[piece.place], &bytes[piece.offset - span.offset], piece.length);
            return true;
        }
    };

    static std::vector<Span> GatherSpans(std::span<Piece> pieces)
    {
        std::vector<Span> spans;
        for (size_t first = 0, end = 0; first < pieces.size(); first = end)
        {
            uint64_t span_end = pieces[first].offset + pieces[first].length;
            for (end = first + 1; end < pieces.size() && pieces[end].offset <= span_end + kLargestGap; ++end)
            {
                const uint64_t piece_end = pieces[end].offset + pieces[end].length;
                if (std::max(span_end, piece_end) - pieces[first].offset > kLargestSpan)
                    break;
                span_end = std::max(span_end, piece_end);
            }
            const auto length = static_cast<size_t>(span_end - pieces[first].offset);
            spans.push_back({pieces[first].offset, length, pieces.subspan(first, end - first)});
        }
        return spans;
    }

    /// About the same work for each of `count` readers, counting each read as a gap's worth of bytes.
    static std::vector<std::span<const Span>> ShareOut(const std::vector<Span>& spans, size_t count)
    {
        const auto cost = [](const Span& span) { return span.length + kLargestGap; };
        uint64_t total = 0;
        for (const Span& span : spans)
            total += cost(span);

        std::vector<std::span<const Span>> shares;
        size_t first = 0;
        uint64_t done = 0;
        for (size_t i = 0; i < spans.size(); ++i)
        {
            done += cost(spans[i]);
            if (done * count >= total * (shares.size() + 1) && shares.size() + 1 < count)
                shares.push_back(std::span(spans).subspan(first, std::exchange(first, i + 1) - first));
        }
        shares.push_back(std::span(spans).subspan(first));
        return shares;
    }

    /// Opens handles for the helper threads as a batch first needs them; fewer when the file won't open again.
    size_t ReadersFor(size_t pieces)
    {
        const size_t wanted = std::clamp<size_t>(pieces / kPiecesForAReader, 1, kMostReaders);
        while (readers_.size() < wanted)
        {
            File own = readers_.front().file->Reopen();
            if (!own)
                break;
            readers_.push_back({nullptr, std::move(own)});
            readers_.back().file = &readers_.back().own;
        }
        return std::min(wanted, readers_.size());
    }

    uint64_t file_size_;
    std::deque<Reader> readers_; // a deque, so that each helper's `file` stays where it points
};

/// The output, a batch at a time: what the adds bring is put in place at once, while the copies wait for the old
/// file to be read in its own order.
class DeltaBatch
{
public:
    DeltaBatch(DeltaInput& input, OldFileReader& old) : input_(input), old_(old), bytes_(kBatchSize) {}

    /// Takes commands until `room` bytes are placed or the delta ends; false once it has ended.
    bool Collect(size_t room)
    {
        used_ = 0;
        pieces_.clear();
        while (used_ < room && pieces_.size() < kMostPieces)
        {
            if (command_.length == 0 && (command_ = input_.NextCommand()).kind == DeltaCommand::Kind::End)
                return false;
            const size_t wanted = std::min<size_t>(command_.length, room - used_);
            const size_t placed = command_.kind == DeltaCommand::Kind::Add ? PlaceAdd(wanted) : PlaceCopy(wanted);
            if (placed == 0)
                command_.length = 0; // the stream or the old file ended first
            command_.offset += placed;
            command_.length -= static_cast<uint32_t>(placed);
            used_ += placed;
        }
        return true;
    }

    size_t Placed() const { return used_; }

    /// The bytes of the batch that are right: all of them, unless part of the old file couldn't be read.
    ByteView Finish() { return std::span(bytes_).first(std::min(used_, old_.Fill(pieces_, bytes_))); }

private:
    static constexpr size_t kMostPieces = 128 * 1024;

    size_t PlaceAdd(size_t wanted)
    {
        const ByteView data = input_.Take(wanted);
        std::memcpy(&bytes_[used_], data.data(), data.size());
        return data.size();
    }

    size_t PlaceCopy(size_t wanted)
    {
        if (command_.offset >= old_.Size())
            return 0;
        const auto length = static_cast<size_t>(std::min<uint64_t>(wanted, old_.Size() - command_.offset));
        pieces_.push_back({command_.offset, used_, length});
        return length;
    }

    DeltaInput& input_;
    OldFileReader& old_;
    Bytes bytes_;
    size_t used_ = 0;
    std::vector<Piece> pieces_;
    DeltaCommand command_;
};

/// Hands `bytes` to the sink a block at a time, so that progress and a cancel show as they would for a copy.
bool Emit(ByteView bytes, const DeltaSink& sink)
{
    for (size_t done = 0; done < bytes.size(); done += kFileBlockSize)
    {
        if (!Job().ShouldContinue() || !sink(bytes.subspan(done, std::min(kFileBlockSize, bytes.size() - done))))
            return false;
    }
    return true;
}

} // namespace

DeltaCommand ReadDeltaCommand(ByteReader& reader)
{
    const auto op = reader.LittleEndian<uint8_t>();
    if (op == 0)
        return {};

    const int form = op >> kShortLengthBits & kFormMask;
    DeltaCommand command{DeltaCommand::Kind::Copy, 0, static_cast<uint32_t>(op & kShortLengthMask)};
    if (op == kCopyFlag)
    {
        command.offset = reader.LittleEndian<uint64_t>();
        command.length = reader.LittleEndian<uint32_t>();
    }
    else if (op & kCopyFlag)
    {
        command.offset = ReadNumber(reader, kCopyForms[form].offset_bytes);
        command.length |= ReadNumber(reader, kCopyForms[form].length_bytes) << kShortLengthBits;
    }
    else
    {
        command.kind = DeltaCommand::Kind::Add;
        command.length |= ReadNumber(reader, form) << kShortLengthBits;
    }
    return reader.Ok() ? command : DeltaCommand{};
}

bool RunDelta(GzipReader& delta, File& old_file, uint64_t limit, const DeltaSink& sink)
{
    DeltaInput input(delta);
    OldFileReader old(old_file);
    DeltaBatch batch(input, old);

    for (uint64_t written = 0; written < limit;)
    {
        const bool more = batch.Collect(static_cast<size_t>(std::min<uint64_t>(limit - written, kBatchSize)));
        const ByteView bytes = batch.Finish();
        if (!Emit(bytes, sink))
            return false;
        written += bytes.size();
        if (!more || bytes.size() < batch.Placed())
            break;
    }
    return Job().ShouldContinue();
}

} // namespace qel
