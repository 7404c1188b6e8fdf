/*
 * Pins the bytes that CZQSimpleStream and the records of CZQSerializable are written as, and what
 * a reader does with broken ones. Encoders and decoders are short-lived: the bytes and the reading
 * place stay in the stream, so a new decoder goes on where the last read stopped. Finish gives the
 * framed bytes, and Attach checks such a frame and takes it back. Record is the sample class that
 * the tests write, read, copy and nest.
 */
#include "foundation/serial/serializable.h"

#include "foundation/codec/hex.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

/// A stream to read, around a payload in hexadecimal.
CZQSimpleStream StreamOf(std::wstring_view hex)
{
    CZQSimpleStream stream;
    // Naming the payload keeps its bytes alive until the loop ends. Looping straight over the
    // value of DecodeHex's temporary result wouldn't, before C++23.
    for (const Bytes payload = DecodeHex(hex).value(); const uint8_t byte : payload)
        CZQSimpleStreamEncoder(stream).EncodeU8(byte);
    return stream;
}

struct Record : CZQSerializable
{
    ObjectTag Tag() const override { return tag; }

    void EncodeMembers(CZQSerializableEncoder& encoder) const override
    {
        encoder.EncodeString(name);
        if (child)
            child->EncodeNested(encoder);
        encoder.EncodeU64(size);
    }

    // Must read in the order that EncodeMembers writes, as the body names no fields.
    bool DecodeMembers(CZQSerializableDecoder& decoder) override
    {
        name = decoder.DecodeString();
        if (child && !child->DecodeNested(decoder))
            return false;
        size = decoder.DecodeU64();
        return true;
    }

    ObjectTag tag{0x7569};
    std::wstring name;
    // Borrowed. Nothing in the bytes tells whether there is a child, so writer and reader must
    // agree on having one.
    Record* child = nullptr;
    uint64_t size = 0;
};

TEST(ObjectStream, WritesEachUIntInItsShortestForm)
{
    const std::pair<uint32_t, const wchar_t*> cases[] = {
        {63, L"fc"},
        {64, L"0101"},
        {16383, L"fdff"},
        {16384, L"02000100"},
        {(1 << 30) - 1, L"feffffff"},
        {1 << 30, L"0300000040"},
    };
    for (const auto& [value, hex] : cases)
    {
        CZQSimpleStream stream;
        CZQSimpleStreamEncoder(stream).EncodeUInt(value);
        EXPECT_EQ(stream.Finish(), StreamOf(hex).Finish()) << value;
        EXPECT_EQ(CZQSimpleStreamDecoder(stream).DecodeUInt(), value);
    }
}

TEST(ObjectStream, FramesARecordAndRefusesEveryBrokenFrame)
{
    Record record;
    record.name = L"가";
    record.size = 0x0102030405060708;
    CZQSimpleStream stream;
    record.Encode(stream);

    Bytes framed = stream.Finish();
    // Four bytes of marker, the length 0x13 = 19, the object, four closing bytes. The object's tag
    // takes 8 bytes and ends in the body length 0x0b = 11: 3 for the name, 8 for the size.
    ASSERT_EQ(EncodeHex(framed), L"34ca1f0013000000010169750b0000000400ac08070605040302019e118a00");
    EXPECT_TRUE(stream.Attach(framed));

    for (size_t size = 0; size < framed.size(); ++size)
        EXPECT_FALSE(stream.Attach(ByteView(framed).first(size))) << size;
    // A wrong marker, then two lengths beyond the bytes. Adding the frame's own 12 bytes to
    // 0xfffffffc would wrap to 8 in 32 bits.
    for (const wchar_t* hex : {L"35ca1f00000000009e118a00", L"34ca1f00000000809e118a00", L"34ca1f00fcffffff9e118a00"})
        EXPECT_FALSE(stream.Attach(DecodeHex(hex).value())) << hex;
    EXPECT_FALSE(record.Decode(stream));
}

TEST(ObjectStream, CutsLongStringsAndRefusesCountsBeyondTheBytes)
{
    CZQSimpleStream stream;
    CZQSimpleStreamEncoder encoder(stream);
    encoder.EncodeString(L"abcdef");
    encoder.EncodeString(std::wstring(L"a\0b", 3));
    encoder.EncodeString(L"가");
    encoder.EncodeBytes(AsBytes("xyz"));
    encoder.EncodeUInt(0x80000000);
    encoder.EncodeUInt(0xFFFFFFFF);
    encoder.EncodeU16(7);

    CZQSimpleStreamDecoder decoder(stream);
    // The limit counts the terminator, and the part cut off is still skipped.
    EXPECT_EQ(decoder.DecodeString(4), L"abc");
    EXPECT_EQ(decoder.DecodeString(), L"a");
    EXPECT_EQ(decoder.DecodeStringA(), "\xB0\xA1");
    EXPECT_EQ(AsText(decoder.DecodeBytes()), "xyz");
    EXPECT_EQ(decoder.DecodeString(), L"");
    EXPECT_TRUE(decoder.DecodeBytes().empty());
    // Two bytes are left, too few for this read, which gives 0 and takes none of them.
    EXPECT_EQ(decoder.DecodeU32(), 0u);
    EXPECT_EQ(decoder.DecodeU16(), 7);
}

TEST(Serializable, ReadsRecordsOfOlderAndNewerWritersWithoutLosingItsPlace)
{
    // The first body ends after the name, so size turns from 1 to 0. The second has 13 bytes, two
    // more than Record reads, and they must be skipped to reach the 42.
    const std::pair<const wchar_t*, uint64_t> cases[] = {
        {L"0101697503000000046100", 0},
        {L"010269750d0000000461000900000000000000eeee", 9},
    };
    for (const auto& [hex, size] : cases)
    {
        CZQSimpleStream stream = StreamOf(hex + std::wstring(L"2a00000000000000"));
        Record record;
        record.size = 1;
        ASSERT_TRUE(record.Decode(stream));
        EXPECT_EQ(record.name, L"a");
        EXPECT_EQ(record.size, size);
        EXPECT_EQ(CZQSimpleStreamDecoder(stream).DecodeU64(), 42u);
    }
}

TEST(Serializable, LeavesAnotherClassForAnotherReader)
{
    CZQSimpleStream stream = StreamOf(L"01016975ffffffff046100");
    Record other;
    other.tag.class_id = 0x7369;
    Record record;

    // A refusal must not move the reading place, since record reads the same object next.
    EXPECT_FALSE(other.Decode(stream));
    EXPECT_TRUE(record.Decode(stream));
    EXPECT_EQ(record.name, L"a");
    EXPECT_FALSE(other.CopyFrom(record));
    EXPECT_EQ(other.name, L"");
}

TEST(Serializable, NestsInlineOrTagged)
{
    // Frame 12, parent's tag 8, body 1 + 19 + 8 for the empty name, the child and the size: 48. A
    // tagged child adds its own 8 bytes.
    for (const auto& [mode, length] : {std::pair(EmbeddingMode::Inline, 48u), std::pair(EmbeddingMode::Tagged, 56u)})
    {
        Record child, parent, child_copy, parent_copy;
        child.tag.embedding = parent.tag.embedding = mode;
        child.name = L"child";
        parent.child = &child;
        parent.size = 5;
        parent_copy.child = &child_copy;

        CZQSimpleStream stream;
        parent.Encode(stream);
        EXPECT_EQ(stream.Finish().size(), length);
        ASSERT_TRUE(parent_copy.CopyFrom(parent));
        EXPECT_EQ(child_copy.name, L"child");
        EXPECT_EQ(parent_copy.size, 5u);
    }
}

} // namespace
} // namespace qel::test
