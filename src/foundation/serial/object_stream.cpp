#include "foundation/serial/object_stream.h"

#include "foundation/base/byte_reader.h"
#include "foundation/serial/stored_text.h"

#include <array>

namespace qel {
namespace {

constexpr uint32_t kMagic = 0x001FCA34;
constexpr uint32_t kTrailer = 0x008A119E;

// The two low bits of a UInt's first byte name its form. The short forms keep the value in the bits above them.
constexpr int kFormBits = 2;
constexpr uint8_t kFormMask = (1 << kFormBits) - 1;

enum UIntForm : uint8_t
{
    kOneByte,
    kTwoBytes,
    kFourBytes,
    kFiveBytes,
};

constexpr std::array<size_t, 4> kFormSizes{1, 2, 4, 5};

template <std::unsigned_integral Field>
bool FitsBesideForm(uint32_t value)
{
    return value <= std::numeric_limits<Field>::max() >> kFormBits;
}

} // namespace

bool CZQSimpleStream::Attach(ByteView buffer)
{
    ByteReader reader(buffer);
    const auto magic = reader.LittleEndian<uint32_t>();
    const ByteView payload = reader.Take(reader.LittleEndian<uint32_t>());
    const bool framed = magic == kMagic && reader.LittleEndian<uint32_t>() == kTrailer;

    payload_ = framed ? Bytes(payload.begin(), payload.end()) : Bytes();
    position_ = 0;
    return framed;
}

Bytes CZQSimpleStream::Finish() const
{
    Bytes buffer;
    AppendLittleEndian(buffer, kMagic);
    AppendLittleEndian(buffer, static_cast<uint32_t>(payload_.size()));
    Append(buffer, payload_);
    AppendLittleEndian(buffer, kTrailer);
    return buffer;
}

void CZQSimpleStreamEncoder::EncodeUInt(uint32_t value)
{
    if (FitsBesideForm<uint8_t>(value))
        return EncodeU8(static_cast<uint8_t>(value << kFormBits | kOneByte));
    if (FitsBesideForm<uint16_t>(value))
        return EncodeU16(static_cast<uint16_t>(value << kFormBits | kTwoBytes));
    if (FitsBesideForm<uint32_t>(value))
        return EncodeU32(value << kFormBits | kFourBytes);

    EncodeU8(kFiveBytes);
    EncodeU32(value);
}

void CZQSimpleStreamEncoder::EncodeU8(uint8_t value)
{
    AppendLittleEndian(Payload(), value);
}

void CZQSimpleStreamEncoder::EncodeU16(uint16_t value)
{
    AppendLittleEndian(Payload(), value);
}

void CZQSimpleStreamEncoder::EncodeU32(uint32_t value)
{
    AppendLittleEndian(Payload(), value);
}

void CZQSimpleStreamEncoder::EncodeU64(uint64_t value)
{
    AppendLittleEndian(Payload(), value);
}

void CZQSimpleStreamEncoder::EncodeString(std::wstring_view text)
{
    EncodeUInt(static_cast<uint32_t>(text.size()));
    Append(Payload(), AsBytes(text));
}

void CZQSimpleStreamEncoder::EncodeBytes(ByteView bytes)
{
    EncodeUInt(static_cast<uint32_t>(bytes.size()));
    Append(Payload(), bytes);
}

uint32_t CZQSimpleStreamDecoder::DecodeUInt()
{
    if (Remaining() == 0)
        return 0;

    const size_t form = stream_.payload_[Position()] & kFormMask;
    ByteReader field(Take(kFormSizes[form]));
    switch (form)
    {
    case kOneByte:
        return field.LittleEndian<uint8_t>() >> kFormBits;
    case kTwoBytes:
        return field.LittleEndian<uint16_t>() >> kFormBits;
    case kFourBytes:
        return field.LittleEndian<uint32_t>() >> kFormBits;
    default:
        field.Skip(sizeof(UIntForm));
        return field.LittleEndian<uint32_t>();
    }
}

uint8_t CZQSimpleStreamDecoder::DecodeU8()
{
    return ByteReader(Take(sizeof(uint8_t))).LittleEndian<uint8_t>();
}

uint16_t CZQSimpleStreamDecoder::DecodeU16()
{
    return ByteReader(Take(sizeof(uint16_t))).LittleEndian<uint16_t>();
}

uint32_t CZQSimpleStreamDecoder::DecodeU32()
{
    return ByteReader(Take(sizeof(uint32_t))).LittleEndian<uint32_t>();
}

uint64_t CZQSimpleStreamDecoder::DecodeU64()
{
    return ByteReader(Take(sizeof(uint64_t))).LittleEndian<uint64_t>();
}

std::wstring CZQSimpleStreamDecoder::DecodeString(size_t capacity)
{
    const uint64_t count = DecodeUInt();
    return ReadStoredText(Take(count * sizeof(wchar_t)), capacity);
}

std::string CZQSimpleStreamDecoder::DecodeStringA()
{
    return WideToAnsi(DecodeString());
}

ByteView CZQSimpleStreamDecoder::DecodeBytes()
{
    return Take(DecodeUInt());
}

size_t CZQSimpleStreamDecoder::Remaining() const
{
    // A nested object may claim more bytes than this one has, and so leave the stream beyond our end.
    const size_t end = std::min(end_, stream_.payload_.size());
    return end - std::min(Position(), end);
}

void CZQSimpleStreamDecoder::Limit(size_t length)
{
    end_ = Position() + std::min(length, Remaining());
}

ByteView CZQSimpleStreamDecoder::Take(uint64_t size)
{
    if (size > Remaining())
        return {};

    const ByteView taken = ByteView(stream_.payload_).subspan(Position(), static_cast<size_t>(size));
    stream_.position_ += taken.size();
    return taken;
}

} // namespace qel
