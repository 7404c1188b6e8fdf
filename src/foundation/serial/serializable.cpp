#include "foundation/serial/serializable.h"

#include "foundation/base/enums.h"

#include <cstring>

namespace qel {

CZQSerializableEncoder::CZQSerializableEncoder(CZQSimpleStream& stream, ObjectTag tag) : CZQSimpleStreamEncoder(stream)
{
    EncodeU8(ToNumber(tag.embedding));
    EncodeU8(tag.format);
    EncodeU16(tag.class_id);
    EncodeU32(0);
    body_start_ = Payload().size();
}

CZQSerializableEncoder::~CZQSerializableEncoder()
{
    const auto length = static_cast<uint32_t>(Payload().size() - body_start_);
    std::memcpy(&Payload()[body_start_ - sizeof(length)], &length, sizeof(length));
}

CZQSerializableDecoder::CZQSerializableDecoder(CZQSimpleStream& stream, ObjectTag expected)
    : CZQSimpleStreamDecoder(stream)
{
    constexpr size_t kTagAndLengthSize = 2 * sizeof(uint32_t);
    const size_t start = Position();
    embedding_ = static_cast<EmbeddingMode>(DecodeU8());
    DecodeU8(); // The format byte.
    const uint16_t class_id = DecodeU16();
    const uint32_t length = DecodeU32();

    // A header cut short is damage, not a record from an older writer, so it matches no class.
    valid_ = Position() - start == kTagAndLengthSize && class_id == expected.class_id;
    if (!valid_)
        Seek(start);
    Limit(valid_ ? length : 0);
}

CZQSerializableDecoder::~CZQSerializableDecoder()
{
    Seek(End());
}

void CZQSerializable::Encode(CZQSimpleStream& stream) const
{
    CZQSerializableEncoder encoder(stream, Tag());
    EncodeMembers(encoder);
}

bool CZQSerializable::Decode(CZQSimpleStream& stream)
{
    CZQSerializableDecoder decoder(stream, Tag());
    return decoder.IsValid() && DecodeMembers(decoder);
}

void CZQSerializable::EncodeNested(CZQSerializableEncoder& encoder) const
{
    if (Tag().embedding == EmbeddingMode::Inline)
        EncodeMembers(encoder);
    else
        Encode(encoder.Stream());
}

bool CZQSerializable::DecodeNested(CZQSerializableDecoder& decoder)
{
    return decoder.Embedding() == EmbeddingMode::Tagged ? Decode(decoder.Stream()) : DecodeMembers(decoder);
}

bool CZQSerializable::CopyFrom(const CZQSerializable& other)
{
    CZQSimpleStream stream;
    other.Encode(stream);
    return Decode(stream);
}

} // namespace qel
