/*
 * Checks the smart stream from its written fields up to the file on disk. COSmartStream collects
 * fields, Encode packs them into an envelope, and a file puts a marker and an Adler-32 sum before
 * that; CISmartStream takes an envelope and reads the fields back in the same order. A state file
 * is such a file whose one field is a blob with a framed CZQSimpleStream. Golden bytes fix the
 * format, and the other tests damage envelopes or files and expect a refusal.
 */
#include "foundation/codec/checksum.h"
#include "foundation/codec/hex.h"
#include "foundation/serial/stream_file.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qel::test {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kFlagsOffset = 4;

/// Worked out from docs/formats.md by another program. It takes every signature step and every word of the table.
const std::wstring kGoldenEnvelope = L"1800005506000049112233447cbcdd8f"
                                     L"9f3c1d7848c1c905a42b6409f6443471a86697d2122e0f8d5d077025e64f048825ad29bb1dc44765"
                                     L"042ddca89cf50056fd279b0677d04b9d71cb6d47355113c29a33137343c3cb0d2f";

Bytes GoldenBlob()
{
    Bytes blob(48);
    std::iota(blob.begin(), blob.end(), 0);
    return blob;
}

// Takes the stream by value, so the caller's stays unencoded and can grow. The bytes are copied
// out because the local stream ends with the call.
Bytes EnvelopeOf(COSmartStream stream, const EnvelopeOptions& options)
{
    EXPECT_TRUE(stream.Encode(options));
    return {stream.Envelope().begin(), stream.Envelope().end()};
}

COSmartStream BlobStream(std::string_view blob)
{
    COSmartStream stream;
    stream.WriteBlob(AsBytes(blob));
    return stream;
}

Bytes FileAround(ByteView envelope)
{
    Bytes file{'s', 's', 'i', '3'};
    // The sum covers the envelope alone. Since it is right for malformed envelopes too, a refusal
    // has to come from the checks behind it.
    AppendLittleEndian(file, Adler32(envelope));
    Append(file, envelope);
    return file;
}

TEST(SmartStream, WritesTheGoldenFile)
{
    COSmartStream stream;
    stream.WriteU8(0x01);
    stream.WriteU16(0x0203);
    stream.WriteU32(0x04050607);
    stream.WriteU64(0x08090A0B0C0D0E0F);
    stream.WriteString(L"가a");
    stream.WriteBlob(GoldenBlob());
    // Compression is asked for but not done, as the payload has just 73 bytes: the flags byte in
    // the golden envelope is 06, without the 1 that marks compression. Its length field 0x55 is
    // 85, the 73 and the 12 header bytes after the field.
    ASSERT_TRUE(stream.Encode({.checksum = true, .compress = true, .scramble = true, .seed = 0x11223344}));

    const std::wstring path = TempFolder() / L"golden.dat";
    ASSERT_TRUE(SaveSmartStreamFile(path, stream));
    EXPECT_EQ(EncodeHex(AsBytes(Contents(path))), L"73736933f7211084" + kGoldenEnvelope);
    EXPECT_TRUE(LoadSmartStreamFile(path));

    // A write after Encode makes the envelope stale, so Encode must run again before a save.
    stream.WriteU8(0);
    EXPECT_FALSE(SaveSmartStreamFile(path, stream)) << "the envelope is out of date";
}

TEST(SmartStream, ReadsTheGoldenEnvelope)
{
    CISmartStream stream;
    // The two bytes behind the envelope don't belong to it and are ignored.
    ASSERT_TRUE(stream.Decode(DecodeHex(kGoldenEnvelope + L"ffff").value()));
    EXPECT_EQ(stream.ReadU8(), 0x01);
    EXPECT_EQ(stream.ReadU16(), 0x0203);
    EXPECT_EQ(stream.ReadU32(), 0x04050607u);
    EXPECT_EQ(stream.ReadU64(), 0x08090A0B0C0D0E0Fu);
    EXPECT_EQ(stream.ReadString(2), L"가");
    // The signature grows with what is read and matches only once the blob is read too. Neither
    // the cut string before nor the read past the end afterwards disturbs it.
    EXPECT_FALSE(stream.SignatureMatches());
    EXPECT_EQ(EncodeHex(stream.ReadBlob()), EncodeHex(GoldenBlob()));
    EXPECT_EQ(stream.ReadU32(), 0u);
    EXPECT_TRUE(stream.SignatureMatches());
}

TEST(SmartStream, CompressesOnlyLargePayloadsThatGain)
{
    // The blob's count takes 4 bytes, so the payloads are 1400 and 1401 bytes long and compression
    // starts above 1400. Noise doesn't shrink and stays as it is.
    const std::pair<std::string, bool> cases[] = {
        {std::string(1396, '\0'), false},
        {std::string(1397, '\0'), true},
        {Noise(5000), false},
    };
    for (const auto& [blob, compressed] : cases)
    {
        const Bytes envelope = EnvelopeOf(BlobStream(blob), {.compress = true, .scramble = true});
        // Bit 1 stands for compressed, bit 2 for scrambled.
        EXPECT_EQ(envelope[kFlagsOffset], compressed ? 3 : 2) << blob.size();

        CISmartStream stream;
        ASSERT_TRUE(stream.Decode(envelope));
        EXPECT_EQ(AsText(stream.ReadBlob()), blob);
    }
}

TEST(SmartStream, CutsStringsByTheirLimit)
{
    COSmartStream writer;
    writer.WriteString(std::wstring(70000, L'x'), 4096);
    writer.WriteString(std::wstring(70000, L'x'), 4097);

    CISmartStream reader;
    ASSERT_TRUE(reader.Decode(EnvelopeOf(writer, {})));
    EXPECT_EQ(reader.ReadString().size(), 4095u);
    EXPECT_EQ(reader.ReadString().size(), 65535u);
}

TEST(SmartStream, ACountBeyondTheBytesReadsAsEmptyAndSpoilsTheSignature)
{
    Bytes envelope = EnvelopeOf(BlobStream("abc"), {});
    // Changes the last byte of the blob's count, which now claims more than the three bytes that
    // follow.
    envelope[kHeaderSize + 3] = 0x80;

    CISmartStream stream;
    ASSERT_TRUE(stream.Decode(envelope));
    EXPECT_TRUE(stream.ReadBlob().empty());
    EXPECT_EQ(stream.ReadString(), L"");
    EXPECT_FALSE(stream.SignatureMatches());
}

TEST(SmartStream, RefusesMalformedEnvelopesAlsoBehindAGoodChecksum)
{
    // The second field counts the bytes after the first four, so 12 is the least for a full
    // header. The last stream inflates to five bytes where the header declares four.
    const wchar_t* malformed[] = {
        L"1900000c000000000000000100000000",                           // marker
        L"1800000b000000000000000100000000",                           // shorter than its header
        L"1800000d000000010000000100000000",                           // longer than its bytes
        L"18000014010000000000000100000000789c030000000001",           // compressed, of length 0
        L"1800000e010000050000000100000000ffff",                       // no zlib stream
        L"18000019010000040000000100000000789ccb48cdc9c90700062c0215", // inflates beyond its length
    };
    for (const wchar_t* hex : malformed)
        EXPECT_FALSE(ParseSmartStreamFile(FileAround(DecodeHex(hex).value()))) << hex;

    // A length of 0 is the exception: four bytes alone make a valid, empty envelope.
    EXPECT_TRUE(ParseSmartStreamFile(FileAround(DecodeHex(L"18000000").value())));
}

TEST(StateFile, RefusesEveryTruncationAndEveryFlippedByte)
{
    const std::wstring text(2000, L'가');
    CZQSimpleStream objects;
    CZQSimpleStreamEncoder(objects).EncodeString(text);
    const std::wstring path = TempFolder() / L"state.dat";
    EXPECT_FALSE(LoadStateFile(path));
    ASSERT_TRUE(SaveStateFile(path, objects));

    CZQSimpleStream loaded = LoadStateFile(path).value();
    EXPECT_EQ(CZQSimpleStreamDecoder(loaded).DecodeString(), text);

    const std::string file = Contents(path);
    // Each round tries one changed byte and one shorter file, starting with the empty one.
    for (size_t i = 0; i < file.size(); ++i)
    {
        std::string flipped = file;
        flipped[i] ^= 0x40;
        EXPECT_FALSE(ParseStateFile(AsBytes(flipped))) << i;
        EXPECT_FALSE(ParseStateFile(AsBytes(file.substr(0, i)))) << i;
    }
}

TEST(StateFile, HoldsExactlyOneBlob)
{
    COSmartStream stream = BlobStream(AsText(CZQSimpleStream().Finish()));
    EXPECT_TRUE(ParseStateFile(FileAround(EnvelopeOf(stream, {}))));
    // One byte behind the blob is enough for a refusal.
    stream.WriteU8(0);
    EXPECT_FALSE(ParseStateFile(FileAround(EnvelopeOf(stream, {}))));
}

TEST(StateFile, TooLongAPayloadFailsTheSaveAndKeepsTheOldFile)
{
    const std::wstring path = TempFolder() / L"state.dat";
    Put(path, "old");
    CZQSimpleStream objects;
    CZQSimpleStreamEncoder(objects).EncodeBytes(Bytes(16 * kMiB));

    EXPECT_FALSE(SaveStateFile(path, objects));
    EXPECT_EQ(Contents(path), "old");
    // With its count the blob takes 16 MiB - 4 bytes, which a 24-bit length can still hold. The 12
    // header bytes counted with it push it past 0xFFFFFF.
    EXPECT_FALSE(BlobStream(std::string(16 * kMiB - 8, '\0')).Encode({})) << "it fits, but not with its header";
}

} // namespace
} // namespace qel::test
