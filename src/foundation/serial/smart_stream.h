#pragma once

#include "foundation/base/bytes.h"

#include <string>

namespace qel {

struct EnvelopeOptions
{
    bool checksum = false; ///< Only sets a flag: the envelope has no field for the sum.
    bool compress = false; ///< Where the payload is large and gains from it.
    bool scramble = false;
    uint32_t seed = 0; ///< 0 lets the stream choose.
};

/// Writes a smart stream (docs/formats.md): a flat run of values, then an envelope around them.
class COSmartStream
{
public:
    static constexpr size_t kShortStringLimit = 4096;

    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);

    /// Cuts the text to 4,095 characters, or to 65,535 when `limit` is above `kShortStringLimit`.
    void WriteString(std::wstring_view text, size_t limit = kShortStringLimit);

    void WriteBlob(ByteView bytes);

    /// Builds the envelope. False when the payload is too long for its 24-bit lengths (about 16 MiB).
    [[nodiscard]] bool Encode(const EnvelopeOptions& options);

    /// Empty until `Encode` succeeds, and again after any write.
    ByteView Envelope() const { return envelope_; }

private:
    /// Drops the envelope, which no longer describes the payload.
    Bytes& ChangePayload();

    Bytes payload_;
    Bytes envelope_;
    uint32_t signature_ = 0;
};

/// Reads a smart stream front to back. A value that doesn't fit reads as zero or empty; ask `SignatureMatches` after
/// the last read.
class CISmartStream
{
public:
    static constexpr size_t kLongStringLimit = 65536;

    /// Opens the envelope at the start of `envelope`; bytes behind it are ignored. False, leaving the stream empty,
    /// when it is malformed, declares more bytes than there are, or doesn't decompress.
    [[nodiscard]] bool Decode(ByteView envelope);

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();

    /// Moves past the whole string, and keeps what stands before its first NUL, at most `capacity` - 1 characters.
    std::wstring ReadString(size_t capacity = kLongStringLimit);

    /// Valid until the next `Decode`, or the end of the stream's life.
    ByteView ReadBlob();

    size_t Remaining() const { return payload_.size() - position_; }

    /// Whether the values read so far had the types and lengths of all that the writer wrote.
    bool SignatureMatches() const { return signature_ == stored_signature_; }

private:
    /// Nothing, without moving, when there are fewer.
    ByteView Take(size_t size);

    Bytes payload_;
    size_t position_ = 0;
    uint32_t signature_ = 0;
    uint32_t stored_signature_ = 0;
};

} // namespace qel
