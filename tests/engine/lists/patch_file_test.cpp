#include "engine/job/job_fixture.h"
#include "engine/lists/delta.h"
#include "engine/lists/patch_file.h"
#include "foundation/codec/checksum.h"
#include "foundation/files/file_system.h"

#include <random>

namespace qel::test {
namespace {

using namespace std::string_literals;

constexpr FILETIME kListTime{1234560, 30973889};

std::string LongCopy(uint64_t offset, uint32_t length)
{
    Bytes command{0x80};
    AppendLittleEndian(command, offset);
    AppendLittleEndian(command, length);
    return std::string(AsText(command));
}

std::string Gzip(const std::string& content)
{
    return std::string(AsText(*Deflate(AsBytes(content), DeflateFormat::Gzip)));
}

class Applier : public JobTest
{
protected:
    static FileListEntry EntryOf(const std::string& content)
    {
        return {.path = L"a.bin", .checksum = Adler32(AsBytes(content)), .size = content.size(), .time = kListTime};
    }

    ApplyResult Delta(const std::string& commands, const std::string& wanted)
    {
        Put(patch_, Gzip("head" + commands));
        return ApplyDeltaFile(target_, patch_, EntryOf(wanted));
    }

    ApplyResult Whole(const std::string& file, const std::string& wanted)
    {
        Put(patch_, file);
        return DecompressGzFile(patch_, target_, EntryOf(wanted));
    }

    bool HasListTime() const { return IsSameFileTime(GetFileInfo(target_)->last_write, kListTime); }

    const std::wstring target_ = temp_ / L"game\\a.bin";
    const std::wstring patch_ = temp_ / L"patch";
};

TEST(DeltaCommand, ReadsEveryForm)
{
    using enum DeltaCommand::Kind;
    const std::pair<std::string, DeltaCommand> cases[] = {
        {"\x1F", {Add, 0, 31}},
        {"\x21\x02", {Add, 0, 1 | 2 << 5}},
        {"\x41\x02\x03", {Add, 0, 1 | 2 << 5 | 3 << 13}},
        {"\x7F\xFF\xFF\xFF", {Add, 0, (1 << 29) - 1}},
        {"\x9F\x10\x00"s, {Copy, 16, 31}},
        {"\xA1\x01\x02\x03", {Copy, 0x0201, 1 | 3 << 5}},
        {"\xC1\x01\x02\x03\x04", {Copy, 0x030201, 1 | 4 << 5}},
        {"\xE1\x01\x02\x03\xF4\x05\x06\x07", {Copy, 0xF4030201, 1 | 5 << 5 | 6 << 13 | 7 << 21}},
        {LongCopy(0x0102030405060708, 0xFFFFFFFF), {Copy, 0x0102030405060708, 0xFFFFFFFF}},
        {"\x00"s, {}},
        {"\xE1\x01\x02", {}},
    };
    for (const auto& [bytes, command] : cases)
    {
        ByteReader reader(AsBytes(bytes));
        EXPECT_EQ(ReadDeltaCommand(reader), command);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
}

TEST_F(Applier, ADeltaOfScatteredCommandsCrossesEveryBufferEdge)
{
    const std::string old = Noise(2 * kMiB);
    Put(target_, old);
    SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_READONLY);

    std::mt19937 random(1);
    std::string commands;
    std::string wanted;
    for (size_t i = 0, offset = 0; i < 30000; ++i)
    {
        const uint32_t length = i % 10000 == 0 ? 700 * kKiB : random() % 300;
        offset = (i % 500 == 0 ? random() : offset + random() % 400) % (old.size() - length);
        const std::string added = old.substr(i, 1 + i % 31);
        commands += LongCopy(offset, length) + static_cast<char>(added.size()) + added;
        wanted += old.substr(offset, length) + added;
    }

    EXPECT_EQ(Delta(commands, wanted), ApplyResult::Applied);
    EXPECT_TRUE(Contents(target_) == wanted);
    EXPECT_TRUE(HasListTime());
    EXPECT_EQ(Job().GetDoneBytes(), wanted.size());
}

TEST_F(Applier, AWrongDeltaLeavesTheOldFile)
{
    Put(target_, "old file");
    const std::pair<std::string, std::string> cases[] = {
        {"\x03wet", "new"},
        {"\x03ne", "new"},
        {LongCopy(~0ULL, 3), "new"},
        {"\x01x", "\0\0x"s},                       // the same checksum, but too short
        {LongCopy(0, 3) + LongCopy(0, 0), "new!"}, // an empty copy just past what a short delta made
    };
    for (const auto& [commands, wanted] : cases)
    {
        EXPECT_EQ(Delta(commands, wanted), ApplyResult::Mismatch);
        EXPECT_EQ(ReadTree(temp_ / L"game"), (Tree{{L"a.bin", "old file"}}));
        EXPECT_FALSE(HasListTime());
    }
    EXPECT_EQ(GetJobLastError().result, ErrorResult::None);
}

TEST_F(Applier, ACopyThatRunsPastTheOldFileGivesWhatIsThere)
{
    Put(target_, "old file");
    EXPECT_EQ(Delta(LongCopy(4, 100) + "\x01!" + LongCopy(8, 1) + LongCopy(0, 3), "file!old"), ApplyResult::Applied);
    EXPECT_TRUE(Contents(target_) == "file!old");
}

TEST_F(Applier, ADeltaEndsAtTheListedSize)
{
    Put(target_, Noise(kMiB));
    std::string bomb;
    for (int i = 0; i < 100000; ++i)
        bomb += LongCopy(0, kMiB);

    EXPECT_EQ(Delta(bomb, "small"), ApplyResult::Mismatch);
    EXPECT_EQ(Job().GetDoneBytes(), 5u);
}

TEST_F(Applier, AWholeFileIsStampedOnlyWhenItIsRight)
{
    const std::string content = Noise(600 * kKiB);
    EXPECT_EQ(Whole(Gzip(content + "beyond"), content), ApplyResult::Applied);
    EXPECT_TRUE(Contents(target_) == content);
    EXPECT_TRUE(HasListTime());

    EXPECT_EQ(Whole(Gzip("wrong"), "right"), ApplyResult::Mismatch);
    EXPECT_FALSE(HasListTime());
    EXPECT_EQ(Whole("not packed", "not packed"), ApplyResult::Applied);
}

TEST_F(Applier, EachFailureHasItsCode)
{
    const auto code = [](ApplyResult result) {
        EXPECT_EQ(result, ApplyResult::Failed);
        return GetJobLastError().result;
    };
    EXPECT_EQ(code(DecompressGzFile(patch_, target_, EntryOf("x"))), ErrorResult::OpenCompressed);
    EXPECT_EQ(code(Delta("\x01x", "x")), ErrorResult::OpenFile);
    EXPECT_EQ(code(Whole(Gzip("short"), "not so short")), ErrorResult::ReadCompressed);

    const File held = File::Open(target_, File::Mode::Read);
    EXPECT_EQ(code(Whole(Gzip("x"), "x")), ErrorResult::CreateFile);
    EXPECT_TRUE(GetJobLastError().IsFileInUse());
    EXPECT_EQ(code(Delta("\x01x", "x")), ErrorResult::MoveFile);
}

} // namespace
} // namespace qel::test
