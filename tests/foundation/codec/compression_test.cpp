/*
 * Runs packed data through one-shot inflation, the incremental Inflater and the pulling
 * GzipReader, and cuts the input at many places to show that the cuts don't matter. Content comes
 * out whole or the call fails, and limits count unpacked bytes. The Inflater pushes content into a
 * sink that can stop it, while the GzipReader pulls its input from a callback.
 */
#include "foundation/codec/compression.h"

#include "foundation/codec/hex.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

/// "hello" as other tools pack it.
const std::pair<DeflateFormat, const wchar_t*> kHello[] = {
    {DeflateFormat::Raw, L"cb48cdc9c90700"},
    {DeflateFormat::Zlib, L"789ccb48cdc9c90700062c0215"},
    {DeflateFormat::Gzip, L"1f8b0800000000000203cb48cdc9c9070086a6103605000000"},
};

/// Reads all of `file` from a source that hands out `piece` bytes at a time.
std::optional<std::string> ReadGzip(std::string_view file, size_t piece)
{
    // The callback reports how many bytes it supplied, with 0 for the end, and shortens the view
    // so that the next call goes on from there.
    GzipReader reader([&](std::span<uint8_t> buffer) {
        const size_t count = file.copy(reinterpret_cast<char*>(buffer.data()), std::min(piece, buffer.size()));
        file.remove_prefix(count);
        return count;
    });

    std::string content;
    Bytes block(1000);
    while (const std::optional<size_t> count = reader.Read(block))
    {
        // A block that isn't filled marks the end. Content of exactly 5000 bytes takes five full
        // blocks and a sixth read that gives 0. `block` keeps its full size, so only the first
        // `*count` bytes are new.
        content += AsText(block).substr(0, *count);
        if (*count < block.size())
            return content;
    }
    return std::nullopt;
}

TEST(Inflate, TakesOnlyAWholeStreamWithinTheLimit)
{
    for (const auto& [format, hex] : kHello)
    {
        SCOPED_TRACE(hex);
        const Bytes packed = DecodeHex(hex).value();
        EXPECT_EQ(AsText(Inflate(packed, format, 5).value()), "hello");
        // The limit is inclusive: "hello" fits in 5, and at 4 it is refused rather than cut.
        EXPECT_FALSE(Inflate(packed, format, 4));
        // Every shorter prefix must fail, even one that lacks just the last byte of a trailer and
        // already holds all the content.
        for (size_t size = 0; size < packed.size(); ++size)
            EXPECT_FALSE(Inflate(ByteView(packed).first(size), format, 5)) << size;

        // An empty stream gives an empty value, not the nullopt of a failure.
        EXPECT_EQ(Inflate(Deflate({}, format).value(), format, 0), Bytes());
    }
}

TEST(Inflater, GivesTheSameContentHoweverTheInputIsCut)
{
    const std::string plain = Noise(300 * kKiB) + std::string(kMiB, 'x');
    const std::string packed = Gzip(plain) + "ignored";

    for (const size_t piece : {size_t{1}, 4 * kKiB, packed.size()})
    {
        std::string content;
        const auto collect = [&](ByteView bytes) { return !content.append(AsText(bytes)).empty(); };
        Inflater inflater(DeflateFormat::Gzip, plain.size());
        // With pieces of one byte, the trailing text arrives in calls of its own after the stream
        // has ended, and those must succeed too.
        for (size_t offset = 0; offset < packed.size(); offset += piece)
            ASSERT_TRUE(inflater.Feed(AsBytes(packed.substr(offset, piece)), collect));

        EXPECT_TRUE(inflater.Finished());
        EXPECT_TRUE(content == plain) << piece;
    }
}

TEST(Inflater, TellsABombFromDamageAndFromASinkThatGaveUp)
{
    std::string packed = Gzip(std::string(4 * kMiB, '\0'));
    size_t received = 0;
    const auto count = [&](ByteView bytes) { return (received += bytes.size()) > 0; };

    Inflater inflater(DeflateFormat::Gzip, kMiB);
    EXPECT_FALSE(inflater.Feed(AsBytes(packed), count));
    EXPECT_EQ(inflater.Status(), InflateStatus::TooLarge);
    EXPECT_LE(received, kMiB);

    // Reset makes the same object usable after a failure and sets a new limit.
    inflater.Reset(kNoInflateLimit);
    EXPECT_FALSE(inflater.Feed(AsBytes(packed), [](ByteView) { return false; }));
    EXPECT_EQ(inflater.Status(), InflateStatus::Stopped);

    inflater.Reset(kNoInflateLimit);
    packed[packed.size() - 8] ^= 1; // The stream's CRC-32.
    // The damage lies behind the content, so only the check at the end of the stream can find it.
    EXPECT_FALSE(inflater.Feed(AsBytes(packed), count));
    EXPECT_EQ(inflater.Status(), InflateStatus::Corrupt);
    EXPECT_NE(inflater.ZlibError(), 0);
}

TEST(GzipReader, JoinsMembersAndPassesPlainFilesThrough)
{
    const std::string noise = Noise(5000);
    const std::string zeros(5000, '\0');
    for (const size_t piece : {size_t{1}, kMiB})
    {
        // The empty member in the middle must not be taken for the end, and what follows the last
        // member is dropped.
        EXPECT_EQ(ReadGzip(Gzip(noise) + Gzip("") + Gzip(zeros) + "padding", piece), noise + zeros);
        // 0x1F alone is only half of the gzip signature 1F 8B, so a file that ends there is plain.
        // At one byte per piece the reader has to ask again before it can decide.
        for (const std::string& plain : {std::string(), std::string("\x1F"), "plain " + noise})
            EXPECT_EQ(ReadGzip(plain, piece), plain);
    }
}

TEST(GzipReader, FailsOnACutFileAndOnAReadError)
{
    const std::string packed = Gzip("hello");
    // Starts at 2 because a shorter cut lacks the whole signature and would pass as a plain file.
    for (size_t size = 2; size < packed.size(); ++size)
        EXPECT_FALSE(ReadGzip(packed.substr(0, size), kMiB)) << size;

    Bytes block(1);
    // A source reports a read error with nullopt, whereas 0 would mean the end.
    EXPECT_FALSE(GzipReader([](std::span<uint8_t>) { return std::nullopt; }).Read(block));
}

} // namespace
} // namespace qel::test
