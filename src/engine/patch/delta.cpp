#include "engine/patch/delta.h"

#include "engine/job/job_state.h"

#include <algorithm>
#include <cstring>

namespace qel {
namespace {

constexpr size_t kHeaderSize = 4;
constexpr size_t kLongestCommand = 13;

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

/// The old file, through a window. Deltas mostly walk forward in short steps, so the window grows while they do;
/// after a jump it is small again, or each scattered copy would cost a whole block.
class OldFileWindow
{
public:
    explicit OldFileWindow(File& file) : file_(file), file_size_(file.Size().value_or(0)), buffer_(kFileBlockSize) {}

    /// Up to `most` bytes from `offset`; none beyond the file's end or when it can't be read.
    ByteView At(uint64_t offset, size_t most)
    {
        if (offset >= file_size_)
            return {};
        if ((offset < start_ || offset - start_ >= size_) && !MoveTo(offset, most))
            return {};

        const auto skipped = static_cast<size_t>(offset - start_);
        return {buffer_.data() + skipped, std::min(most, size_ - skipped)};
    }

private:
    static constexpr size_t kSmallestWindow = 4 * kKiB;

    bool MoveTo(uint64_t offset, size_t wanted)
    {
        const bool walks_on = offset >= start_ && offset - start_ < 2 * size_;
        const size_t size = std::min(std::max(wanted, walks_on ? 2 * size_ : kSmallestWindow), buffer_.size());

        start_ = offset;
        size_ = static_cast<size_t>(std::min<uint64_t>(size, file_size_ - offset));
        if (!file_.ReadAt(start_, {buffer_.data(), size_}))
            size_ = 0;
        return size_ != 0;
    }

    File& file_;
    uint64_t file_size_;
    Bytes buffer_;
    uint64_t start_ = 0;
    size_t size_ = 0;
};

/// Gathers the commands' short pieces into blocks for the sink.
class DeltaOutput
{
public:
    DeltaOutput(uint64_t limit, const DeltaSink& sink) : sink_(sink), buffer_(kFileBlockSize), allowed_(limit) {}

    /// How many bytes the next `Append` may bring; 0 once the limit is reached.
    size_t Room() const { return static_cast<size_t>(std::min<uint64_t>(allowed_, buffer_.size() - used_)); }

    bool Append(ByteView bytes)
    {
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        allowed_ -= bytes.size();
        return used_ < buffer_.size() || Flush();
    }

    bool Flush() { return Job().ShouldContinue() && sink_({buffer_.data(), std::exchange(used_, 0)}); }

private:
    const DeltaSink& sink_;
    Bytes buffer_;
    size_t used_ = 0;
    uint64_t allowed_;
};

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
    OldFileWindow old(old_file);
    DeltaOutput output(limit, sink);

    while (output.Room() != 0)
    {
        DeltaCommand command = input.NextCommand();
        if (command.kind == DeltaCommand::Kind::End)
            break;

        while (const size_t wanted = std::min<size_t>(command.length, output.Room()))
        {
            const ByteView piece =
                command.kind == DeltaCommand::Kind::Add ? input.Take(wanted) : old.At(command.offset, wanted);
            if (piece.empty())
                break;
            if (!output.Append(piece))
                return false;

            command.offset += piece.size();
            command.length -= static_cast<uint32_t>(piece.size());
        }
    }
    return output.Flush();
}

} // namespace qel
