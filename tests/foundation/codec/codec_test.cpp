/*
 * Checks the checksums, the SHA-1 hash and the two text encodings against known values, and
 * Adler-32 also against zlib. Decoders answer with an optional, so refused text is told apart from
 * empty content.
 */
#include "foundation/codec/base64.h"
#include "foundation/codec/checksum.h"
#include "foundation/codec/hex.h"
#include "foundation/codec/sha1.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace qel::test {
namespace {

TEST(Checksums, MatchKnownValuesAlsoInPiecesWithAnEmptyOneBetween)
{
    EXPECT_EQ(Adler32(AsBytes("abc")), 0x024A0126u);
    // Each result seeds the next call, and an empty piece must hand the seed on unchanged. Unlike
    // zlib's usual seed of 1, the default here is 0: "abc" sums to 97+98+99 = 0x126, and the
    // running sums 97+195+294 to 0x24A.
    EXPECT_EQ(Adler32(AsBytes("c"), Adler32({}, Adler32(AsBytes("ab")))), 0x024A0126u);
    EXPECT_EQ(Adler32({}), 0u);
    EXPECT_EQ(Crc32(AsBytes("6789"), Crc32({}, Crc32(AsBytes("12345")))), 0xCBF43926u);

    Sha1 hash;
    for (const char* piece : {"a", "", "bc"})
        hash.Update(AsBytes(piece));
    EXPECT_EQ(hash.FinishHex(), L"a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex({}), L"da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Checksums, Adler32AgreesWithZlibAtEveryAlignmentAndAtTheLargestSums)
{
    // Both halves are 65520, the largest remainder modulo 65521. Together with bytes of 0xFF the
    // sums grow as fast as they can, so a reduction that came too late would overflow.
    constexpr uint32_t kLargestSums = 0xFFF0FFF0;
    for (const std::string& content : {Noise(100'000), std::string(100'000, '\xFF')})
    {
        for (size_t skipped = 0; skipped <= 16; ++skipped)
        {
            const ByteView bytes = AsBytes(content).subspan(skipped);
            EXPECT_EQ(Adler32(bytes, kLargestSums), adler32_z(kLargestSums, bytes.data(), bytes.size()));
        }
    }
}

TEST(Base64, RoundTripsEveryLengthOfTailAndRefusesForeignText)
{
    const std::pair<std::string_view, std::wstring_view> cases[] = {
        {"", L""}, {"f", L"Zg=="}, {"fo", L"Zm8="}, {"foobar", L"Zm9vYmFy"}, {"\xFB\xFF", L"+/8="},
    };
    for (const auto& [plain, text] : cases)
    {
        EXPECT_EQ(EncodeBase64(AsBytes(plain)), text);
        EXPECT_EQ(AsText(DecodeBase64(text).value()), plain);
    }

    // The bits 111110 111111 1111 give the digits 62, 63 and 60, the first two of which differ
    // between the alphabets. The URL style also drops the padding.
    EXPECT_EQ(EncodeBase64(AsBytes("\xFB\xFF"), Base64Style::UrlSafe), L"-_8");
    EXPECT_EQ(DecodeBase64(L"Zg"), Bytes{'f'});
    // A lone digit holds only 6 bits, too few for a byte. U+0167 would pass for "g" if it were cut
    // to its low byte, 0x67.
    for (const wchar_t* text : {L"Z", L"Zg=a", L"Z g", L"-_8", L"Z\u0167"})
        EXPECT_FALSE(DecodeBase64(text)) << text;
}

TEST(Hex, ReadsEitherCaseAndNothingElse)
{
    EXPECT_EQ(EncodeHex(DecodeHex(L"00aF9b").value(), HexCase::Upper), L"00AF9B");
    EXPECT_FALSE(DecodeHex(L"abc"));
    EXPECT_FALSE(DecodeHex(L"0g"));
}

} // namespace
} // namespace qel::test
