#include "foundation/serial/smart_stream.h"

#include "foundation/base/byte_reader.h"
#include "foundation/base/win32.h"
#include "foundation/codec/compression.h"
#include "foundation/serial/stored_text.h"

#include <array>
#include <bit>
#include <cstring>

namespace qel {
namespace {

// Stored files and the login servers depend on every constant here: see docs/formats.md.

constexpr uint8_t kMarker = 0x18;
constexpr uint8_t kCompressed = 1;
constexpr uint8_t kScrambled = 2;
constexpr uint8_t kChecksumRequested = 4;

/// The part of the header that the envelope's length counts.
constexpr size_t kCountedHeaderSize = 12;

constexpr int kLengthBits = 24;
constexpr uint32_t kMaxLength = (1 << kLengthBits) - 1;
constexpr uint32_t kSeedMix = 0x5EED4B1D;

constexpr std::array<uint32_t, 16> kScrambleTable{
    0x6E3D0CDA, 0x18EDF40B, 0x1C4A14EC, 0x6D1273B6, 0xA01558E2, 0xFD812D56, 0x36530419, 0x9D2278A1,
    0xA6079265, 0x7061F355, 0xA5E20244, 0x4326C2C4, 0x1BB518BD, 0x886DE73F, 0x6A73C431, 0xD735664D,
};

struct SignatureStep
{
    int shift;
    uint32_t constant;

    void Apply(uint32_t& signature, size_t length = 0) const
    {
        signature = (signature << shift ^ constant) + static_cast<uint32_t>(length);
    }
};

constexpr SignatureStep kU8Step{1, 0x3C5A91E7};
constexpr SignatureStep kU16Step{2, 0x7B12D64D};
constexpr SignatureStep kU32Step{3, 0xA6E8053B};
constexpr SignatureStep kU64Step{4, 0x19C7F2A5};
constexpr SignatureStep kStringBodyStep{1, 0xD2436B89};
constexpr SignatureStep kBlobBodyStep{2, 0x648DBE13};

/// A u64 travels as its high half, then its low half.
uint64_t SwapHalves(uint64_t value)
{
    return std::rotl(value, std::numeric_limits<uint32_t>::digits);
}

/// The integer in `field`, which is empty when it didn't fit; only one that was there takes its step.
template <std::unsigned_integral T>
T ReadField(ByteView field, SignatureStep step, uint32_t& signature)
{
    if (!field.empty())
        step.Apply(signature);
    return ByteReader(field).LittleEndian<T>();
}

enum class Direction
{
    Scramble,
    Unscramble,
};

void RunScrambler(Direction direction, std::span<uint8_t> body, uint32_t seed)
{
    uint32_t previous_plain = 0;
    for (size_t i = 0; i < body.size() / sizeof(uint32_t); ++i)
    {
        uint8_t* const place = &body[i * sizeof(uint32_t)];
        uint32_t before = 0;
        std::memcpy(&before, place, sizeof(before));
        const uint32_t after = before ^ kScrambleTable[i % kScrambleTable.size()] ^ seed ^ previous_plain;
        std::memcpy(place, &after, sizeof(after));
        previous_plain = direction == Direction::Scramble ? before : after;
    }
}

std::optional<Bytes> CompressIfWorthwhile(ByteView payload)
{
    constexpr size_t kLongestPlainPayload = 1400;
    constexpr size_t kNegligibleSaving = 4;
    constexpr int kLevel = 5;
    if (payload.size() <= kLongestPlainPayload)
        return std::nullopt;

    std::optional<Bytes> packed = Deflate(payload, DeflateFormat::Zlib, kLevel);
    if (!packed || packed->size() + kNegligibleSaving >= payload.size())
        return std::nullopt;
    return packed;
}

uint32_t SeedFromClock()
{
    const uint32_t seed = GetTickCount() ^ kSeedMix;
    return seed != 0 ? seed : kSeedMix;
}

/// The envelope's first two words each hold a byte and a 24-bit length.
struct ByteAndLength
{
    uint8_t byte;
    size_t length;

    static ByteAndLength Read(ByteReader& reader)
    {
        const auto word = reader.BigEndian<uint32_t>();
        return {static_cast<uint8_t>(word >> kLengthBits), word & kMaxLength};
    }

    void AppendTo(Bytes& out) const
    {
        AppendBigEndian(out, uint32_t{byte} << kLengthBits | static_cast<uint32_t>(length));
    }
};

} // namespace

void COSmartStream::WriteU8(uint8_t value)
{
    AppendLittleEndian(ChangePayload(), value);
    kU8Step.Apply(signature_);
}

void COSmartStream::WriteU16(uint16_t value)
{
    AppendLittleEndian(ChangePayload(), value);
    kU16Step.Apply(signature_);
}

void COSmartStream::WriteU32(uint32_t value)
{
    AppendLittleEndian(ChangePayload(), value);
    kU32Step.Apply(signature_);
}

void COSmartStream::WriteU64(uint64_t value)
{
    AppendLittleEndian(ChangePayload(), SwapHalves(value));
    kU64Step.Apply(signature_);
}

void COSmartStream::WriteString(std::wstring_view text, size_t limit)
{
    text = text.substr(0, limit > kShortStringLimit ? std::numeric_limits<uint16_t>::max() : kShortStringLimit - 1);
    WriteU16(static_cast<uint16_t>(text.size()));
    Append(ChangePayload(), AsBytes(text));
    kStringBodyStep.Apply(signature_, text.size());
}

void COSmartStream::WriteBlob(ByteView bytes)
{
    WriteU32(static_cast<uint32_t>(bytes.size()));
    Append(ChangePayload(), bytes);
    kBlobBodyStep.Apply(signature_, bytes.size());
}

bool COSmartStream::Encode(const EnvelopeOptions& options)
{
    envelope_.clear();
    if (payload_.size() > kMaxLength)
        return false;

    const std::optional<Bytes> packed = options.compress ? CompressIfWorthwhile(payload_) : std::nullopt;
    const Bytes& body = packed ? *packed : payload_;
    if (kCountedHeaderSize + body.size() > kMaxLength)
        return false;

    const uint8_t flags =
        (packed ? kCompressed : 0) | (options.scramble ? kScrambled : 0) | (options.checksum ? kChecksumRequested : 0);
    const uint32_t seed = options.seed != 0 ? options.seed : SeedFromClock();

    ByteAndLength{kMarker, kCountedHeaderSize + body.size()}.AppendTo(envelope_);
    ByteAndLength{flags, payload_.size()}.AppendTo(envelope_);
    AppendBigEndian(envelope_, seed);
    AppendBigEndian(envelope_, signature_);
    Append(envelope_, body);
    if (options.scramble)
        RunScrambler(Direction::Scramble, std::span(envelope_).last(body.size()), seed);
    return true;
}

Bytes& COSmartStream::ChangePayload()
{
    envelope_.clear();
    return payload_;
}

bool CISmartStream::Decode(ByteView envelope)
{
    *this = {};

    ByteReader reader(envelope);
    const auto [marker, length] = ByteAndLength::Read(reader);
    if (marker != kMarker)
        return false;
    if (length == 0)
        return true;
    if (length < kCountedHeaderSize || !reader.Expect(length))
        return false;

    const auto [flags, plain_length] = ByteAndLength::Read(reader);
    const auto seed = reader.BigEndian<uint32_t>();
    const auto signature = reader.BigEndian<uint32_t>();
    // A copy, so the caller's envelope stays as it came and can be decoded again.
    Bytes body;
    Append(body, reader.Take(length - kCountedHeaderSize));

    if (flags & kScrambled)
        RunScrambler(Direction::Unscramble, body, seed);
    if (flags & kCompressed)
    {
        std::optional<Bytes> plain = Inflate(body, DeflateFormat::Zlib, plain_length);
        if (!plain || plain_length == 0)
            return false;
        body = std::move(*plain);
    }

    payload_ = std::move(body);
    stored_signature_ = signature;
    return true;
}

uint8_t CISmartStream::ReadU8()
{
    return ReadField<uint8_t>(Take(sizeof(uint8_t)), kU8Step, signature_);
}

uint16_t CISmartStream::ReadU16()
{
    return ReadField<uint16_t>(Take(sizeof(uint16_t)), kU16Step, signature_);
}

uint32_t CISmartStream::ReadU32()
{
    return ReadField<uint32_t>(Take(sizeof(uint32_t)), kU32Step, signature_);
}

uint64_t CISmartStream::ReadU64()
{
    return SwapHalves(ReadField<uint64_t>(Take(sizeof(uint64_t)), kU64Step, signature_));
}

std::wstring CISmartStream::ReadString(size_t capacity)
{
    const size_t count = ReadU16();
    if (count > Remaining() / sizeof(wchar_t))
        return {};

    kStringBodyStep.Apply(signature_, count);
    return ReadStoredText(Take(count * sizeof(wchar_t)), capacity);
}

ByteView CISmartStream::ReadBlob()
{
    const size_t length = ReadU32();
    if (length > Remaining())
        return {};

    kBlobBodyStep.Apply(signature_, length);
    return Take(length);
}

ByteView CISmartStream::Take(size_t size)
{
    if (size > Remaining())
        return {};

    const ByteView taken = ByteView(payload_).subspan(position_, size);
    position_ += size;
    return taken;
}

} // namespace qel
