#pragma once

#include "foundation/base/bytes.h"

#include <limits>
#include <string>

namespace qel {

/// The bytes of the tagged object format (docs/formats.md). Encoders append to it; decoders read it front to back.
class CZQSimpleStream
{
public:
    /// Takes a copy of a finished stream, to be read from its start. False, leaving this stream empty, unless `buffer`
    /// has the magic and holds the trailer where its length says.
    [[nodiscard]] bool Attach(ByteView buffer);

    /// All that was written, framed by magic, length and trailer.
    Bytes Finish() const;

private:
    friend class CZQSimpleStreamEncoder;
    friend class CZQSimpleStreamDecoder;

    Bytes payload_;
    size_t position_ = 0;
};

/// Appends values to a stream.
class CZQSimpleStreamEncoder
{
public:
    explicit CZQSimpleStreamEncoder(CZQSimpleStream& stream) : stream_(stream) {}
    CZQSimpleStreamEncoder(const CZQSimpleStreamEncoder&) = delete;
    CZQSimpleStreamEncoder& operator=(const CZQSimpleStreamEncoder&) = delete;

    /// The variable-length form: 1, 2, 4 or 5 bytes.
    void EncodeUInt(uint32_t value);

    void EncodeU8(uint8_t value);
    void EncodeU16(uint16_t value);
    void EncodeU32(uint32_t value);
    void EncodeU64(uint64_t value);
    void EncodeString(std::wstring_view text);
    void EncodeBytes(ByteView bytes);

    CZQSimpleStream& Stream() const { return stream_; }

protected:
    Bytes& Payload() const { return stream_.payload_; }

private:
    CZQSimpleStream& stream_;
};

/// Reads values from a stream. One that doesn't fit reads as zero or empty, which is how a record from an older writer
/// gets its missing members.
class CZQSimpleStreamDecoder
{
public:
    static constexpr size_t kAnyLength = std::numeric_limits<size_t>::max();

    explicit CZQSimpleStreamDecoder(CZQSimpleStream& stream) : stream_(stream), end_(stream.payload_.size()) {}
    CZQSimpleStreamDecoder(const CZQSimpleStreamDecoder&) = delete;
    CZQSimpleStreamDecoder& operator=(const CZQSimpleStreamDecoder&) = delete;

    uint32_t DecodeUInt();
    uint8_t DecodeU8();
    uint16_t DecodeU16();
    uint32_t DecodeU32();
    uint64_t DecodeU64();

    /// Moves past the whole string, and keeps what stands before its first NUL, at most `capacity` - 1 characters.
    std::wstring DecodeString(size_t capacity = kAnyLength);

    /// The same in the ANSI code page.
    std::string DecodeStringA();

    /// Valid until the stream changes.
    ByteView DecodeBytes();

    /// The bytes still to be read. Check a decoded count against this before looping over it.
    size_t Remaining() const;

    CZQSimpleStream& Stream() const { return stream_; }

protected:
    size_t Position() const { return stream_.position_; }
    size_t End() const { return end_; }
    void Seek(size_t position) { stream_.position_ = position; }

    /// Ends the readable bytes `length` bytes from here, unless they end sooner.
    void Limit(size_t length);

private:
    /// Nothing, without moving, when there are fewer.
    ByteView Take(uint64_t size);

    CZQSimpleStream& stream_;
    size_t end_;
};

} // namespace qel
