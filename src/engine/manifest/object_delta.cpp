#include "engine/manifest/object_delta.h"

#include "engine/job/job_state.h"
#include "foundation/base/byte_reader.h"
#include "foundation/codec/sha1.h"
#include "foundation/files/file.h"

#include <algorithm>
#include <utility>

namespace qel {
namespace {

// A command byte: bits 7-6 are zero for a copy, bits 5-4 give the width of its offset and bits 3-2 that of the length.
constexpr unsigned kInsertMask = 0xC0;
constexpr unsigned kOffsetWidthShift = 4;
constexpr unsigned kLengthWidthShift = 2;

size_t OperandWidth(uint64_t command, unsigned shift)
{
    constexpr size_t kWidths[] = {1, 2, 4, 8};
    return kWidths[(command >> shift) % std::size(kWidths)];
}

/// Reads the delta through a buffer, since most of its fields are a few bytes long.
class DeltaReader
{
public:
    DeltaReader(File& file, uint64_t size) : file_(file), unread_(size) {}

    bool AtEnd() const { return pending_.empty() && unread_ == 0; }

    /// Fills all of `output`, or fails.
    bool Read(std::span<uint8_t> output)
    {
        while (!output.empty())
        {
            if (pending_.empty() && !Refill())
                return false;

            const size_t count = std::min(output.size(), pending_.size());
            std::ranges::copy(pending_.first(count), output.begin());
            pending_ = pending_.subspan(count);
            output = output.subspan(count);
        }
        return true;
    }

    std::optional<uint64_t> ReadNumber(size_t width)
    {
        uint8_t field[sizeof(uint64_t)] = {};
        if (!Read({field, width}))
            return std::nullopt;
        return ByteReader(field).LittleEndian<uint64_t>();
    }

private:
    bool Refill()
    {
        block_.resize(static_cast<size_t>(std::min<uint64_t>(unread_, kFileBlockSize)));
        if (block_.empty() || !Job().ShouldContinue() || !file_.ReadExactly(block_))
            return false;

        unread_ -= block_.size();
        pending_ = block_;
        return true;
    }

    File& file_;
    uint64_t unread_;
    Bytes block_;
    ByteView pending_;
};

/// Gathers the output object by object, and writes only those that have the expected hash.
class VerifiedOutput
{
public:
    VerifiedOutput(File& file, const RFMFile& expected)
        : file_(file), expected_(expected), left_(expected.size),
          object_(static_cast<size_t>(std::min<uint64_t>(left_, kObjectSize)))
    {
    }

    bool IsComplete() const { return left_ == 0; }

    /// Appends `length` bytes, which `fill` puts into the spans that it is given.
    template <typename Fill>
    bool Append(uint64_t length, Fill fill)
    {
        if (length > left_)
            return false;

        while (length != 0)
        {
            const auto count = static_cast<size_t>(std::min<uint64_t>(length, object_.size() - filled_));
            if (!fill(std::span(object_).subspan(filled_, count)))
                return false;

            filled_ += count;
            left_ -= count;
            length -= count;
            if ((filled_ == object_.size() || IsComplete()) && !WriteObject())
                return false;
        }
        return true;
    }

private:
    bool WriteObject()
    {
        const ByteView object(object_.data(), std::exchange(filled_, 0));
        Job().AddDoneBytes(object.size());
        return Job().ShouldContinue() && index_ < expected_.objects.size() &&
               Sha1Hex(object) == expected_.objects[index_++] && file_.Write(object);
    }

    File& file_;
    const RFMFile& expected_;
    uint64_t left_;
    Bytes object_;
    size_t filled_ = 0;
    size_t index_ = 0;
};

bool RunCommand(DeltaReader& delta, File& base, VerifiedOutput& output)
{
    const std::optional<uint64_t> command = delta.ReadNumber(1);
    if (!command)
        return false;

    const size_t length_width = OperandWidth(*command, kLengthWidthShift);
    if (*command & kInsertMask)
    {
        const std::optional<uint64_t> length = delta.ReadNumber(length_width);
        return length && output.Append(*length, [&delta](std::span<uint8_t> bytes) { return delta.Read(bytes); });
    }

    const std::optional<uint64_t> offset = delta.ReadNumber(OperandWidth(*command, kOffsetWidthShift));
    const std::optional<uint64_t> length = delta.ReadNumber(length_width);
    return offset && length && base.Seek(*offset) &&
           output.Append(*length, [&base](std::span<uint8_t> bytes) { return base.ReadExactly(bytes); });
}

} // namespace

bool ApplyObjectDelta(const std::wstring& base_path, const std::wstring& delta_path, const std::wstring& output_path,
                      const RFMFile& expected)
{
    File delta_file = File::Open(delta_path, File::Mode::Read);
    File base = File::Open(base_path, File::Mode::Read);
    File output_file = File::Open(output_path, File::Mode::Create);
    const std::optional<uint64_t> delta_size = delta_file.Size();
    if (!delta_size || !base || !output_file)
        return false;

    DeltaReader delta(delta_file, *delta_size);
    VerifiedOutput output(output_file, expected);
    while (!delta.AtEnd())
    {
        if (!RunCommand(delta, base, output))
            return false;
    }
    return output.IsComplete() && output_file.Close();
}

} // namespace qel
