#pragma once

#include "foundation/serial/object_stream.h"

namespace qel {

/// How an object is written when it is a member of another.
enum class EmbeddingMode : uint8_t
{
    Inline = 1, ///< Its members alone.
    Tagged = 2, ///< With a tag and a length of its own.
};

struct ObjectTag
{
    uint16_t class_id = 0;
    uint8_t format = 1; ///< Written, but ignored by readers.
    EmbeddingMode embedding = EmbeddingMode::Inline;
};

/// The scope of one object being written: its tag now, its length when the scope ends.
class CZQSerializableEncoder : public CZQSimpleStreamEncoder
{
public:
    CZQSerializableEncoder(CZQSimpleStream& stream, ObjectTag tag);
    ~CZQSerializableEncoder();

private:
    size_t body_start_;
};

/// The scope of one object being read. Reads stop at the object's end, and members that were not read are skipped when
/// the scope ends.
class CZQSerializableDecoder : public CZQSimpleStreamDecoder
{
public:
    CZQSerializableDecoder(CZQSimpleStream& stream, ObjectTag expected);
    ~CZQSerializableDecoder();

    /// False when the stream holds no object of the expected class here. It has not moved then, and nothing can be
    /// read.
    bool IsValid() const { return valid_; }

    /// As the stored tag gives it.
    EmbeddingMode Embedding() const { return embedding_; }

private:
    bool valid_ = false;
    EmbeddingMode embedding_ = EmbeddingMode::Inline;
};

/// A record in the tagged object format. A subclass gives its tag, and writes and reads its members in the same order.
class CZQSerializable
{
public:
    virtual ~CZQSerializable() = default;

    /// Writes a whole object: tag, length and members. For a list of objects, pass `encoder.Stream()`.
    void Encode(CZQSimpleStream& stream) const;

    /// False when `DecodeMembers` refuses, or, with nothing changed, when the stream holds another class.
    [[nodiscard]] bool Decode(CZQSimpleStream& stream);

    /// Writes this object as a member of the one that `encoder` is writing, as its own embedding mode says.
    void EncodeNested(CZQSerializableEncoder& encoder) const;

    /// Reads this object as a member of the one that `decoder` is reading, as that one's embedding mode says.
    [[nodiscard]] bool DecodeNested(CZQSerializableDecoder& decoder);

    /// Takes the stored members of `other`. False, with nothing changed, when it is of another class.
    bool CopyFrom(const CZQSerializable& other);

protected:
    CZQSerializable() = default;
    CZQSerializable(const CZQSerializable&) = default;
    CZQSerializable& operator=(const CZQSerializable&) = default;

    virtual ObjectTag Tag() const = 0;
    virtual void EncodeMembers(CZQSerializableEncoder& encoder) const = 0;

    /// False for members that make no sense, such as a count of more items than there are bytes.
    virtual bool DecodeMembers(CZQSerializableDecoder& decoder) = 0;
};

} // namespace qel
