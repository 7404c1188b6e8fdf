#include "engine/lists/delta.h"

#include "engine/job/job_state.h"
#include "engine/lists/old_file_reader.h"

#include <algorithm>
#include <cstring>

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

/// One batch of the output: what the adds bring is put in place at once, while the copies wait for the old file to
/// be read in its own order.
class DeltaBatch
{
public:
    /// Carries out commands until `room` bytes are placed or the delta ends; false once it has ended. `command` is the
    /// one under way, which the next batch goes on with.
    bool Collect(DeltaInput& input, DeltaCommand& command, uint64_t old_size, size_t room)
    {
        used_ = 0;
        pieces_.clear();
        if (bytes_.size() < room)
            bytes_.resize(room);

        while (used_ < room && pieces_.size() < kMostPieces)
        {
            if (command.length == 0 && (command = input.NextCommand()).kind == DeltaCommand::Kind::End)
                return false;

            const size_t wanted = std::min<size_t>(command.length, room - used_);
            size_t placed = 0;
            if (command.kind == DeltaCommand::Kind::Add)
            {
                const ByteView data = input.Take(wanted);
                std::memcpy(&bytes_[used_], data.data(), data.size());
                placed = data.size();
            }
            else if (command.offset < old_size && wanted != 0)
            {
                // An empty copy would be a piece whose place may lie just past the batch.
                placed = static_cast<size_t>(std::min<uint64_t>(wanted, old_size - command.offset));
                pieces_.push_back({command.offset, used_, placed});
            }

            // A command that gets nothing ends early: the stream or the old file has ended.
            command.offset += placed;
            command.length = placed == 0 ? 0 : command.length - static_cast<uint32_t>(placed);
            used_ += placed;
        }
        return true;
    }

    size_t Placed() const { return used_; }

    /// Reads the copies' bytes. Gives the bytes of the batch that are right: all of them, unless part of the old file
    /// couldn't be read.
    ByteView Read(OldFileReader& old)
    {
        return std::span(bytes_).first(old.Fill(pieces_, std::span(bytes_).first(used_)));
    }

private:
    static constexpr size_t kMostPieces = 128 * 1024;

    Bytes bytes_;
    size_t used_ = 0;
    std::vector<CopyPiece> pieces_;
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
    DeltaBatch batch;
    OldFileReader old(old_file);
    DeltaInput input(delta);
    DeltaCommand command;

    for (uint64_t placed = 0; placed < limit;)
    {
        const size_t room = static_cast<size_t>(std::min<uint64_t>(limit - placed, kBatchSize));
        const bool more = batch.Collect(input, command, old.Size(), room);
        const ByteView bytes = batch.Read(old);
        if (!Emit(bytes, sink))
            return false;
        if (!more || bytes.size() < batch.Placed())
            break;
        placed += bytes.size();
    }
    return Job().ShouldContinue();
}

} // namespace qel
