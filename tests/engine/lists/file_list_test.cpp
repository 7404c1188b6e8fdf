#include "engine/job/job_fixture.h"
#include "engine/lists/list_text.h"
#include "engine/lists/patch_file.h"

namespace qel::test {
namespace {

const std::wstring kLine200 =
    LR"("data\a.bin","x","43981","1000","600","30973889","-579901440","0","0","4095","120","0")";
const std::wstring kLine300 = LR"("data\a.bin","x","43981","1000","600","30973889","-579901440","1","4095","120","0")";
const std::wstring kLine400 =
    LR"("data\a.bin","43981","1000","600","777","30973889","-579901440","2","0","1","2","4095","120","888","11")";

std::optional<FileList> Parse(const std::wstring& text)
{
    FileListFault fault;
    return ParseFileList(text, fault);
}

std::wstring ListOf(const std::wstring& path, const std::wstring& deltas = L"0")
{
    return L"NFO400\r\n\"" + path + L"\",1,2,3,4,5,6," + deltas + L",0";
}

TEST(FileList, ReadsEachVersionAndNamesItsPatchFiles)
{
    const struct
    {
        std::wstring text, whole, delta;
        uint32_t delta_checksum;
    } cases[] = {
        {L"NFO200\n" + kLine200, L"data\\a.bin.gz", L"data\\a.bin.delta2", 0},
        {L"\r\nnfo300abc\r\r\n\n" + kLine300 + L"\r", L"data\\a.bin.gz", L"data\\a.bin.delta1", 0},
        {L"NFO 400\r\n" + kLine400, L"data\\a.bin.0000abcd.zrgz", L"data\\a.bin.2.00000fff.0000abcd.delta", 888},
    };
    for (const auto& each : cases)
    {
        std::optional<FileList> list = Parse(each.text);
        ASSERT_TRUE(list && list->entries.size() == 1) << each.text;

        FileListEntry& entry = list->entries[0];
        EXPECT_EQ(entry.checksum, 43981u);
        EXPECT_EQ(entry.size, 1000u);
        EXPECT_EQ(entry.time.dwHighDateTime, 30973889u);
        EXPECT_EQ(entry.time.dwLowDateTime, 3715065856u);
        EXPECT_EQ(entry.kind, PatchKind::None);

        const FileRecord delta = ChoosePatchFile(list->version, entry, 4095);
        EXPECT_EQ(std::tie(delta.name, delta.size, delta.checksum), std::tuple(each.delta, 120u, each.delta_checksum));
        const FileRecord whole = ChoosePatchFile(list->version, entry);
        EXPECT_EQ(std::tie(whole.name, whole.size), std::tuple(each.whole, 600u));

        ChoosePatchFile(list->version, entry, 0);
        EXPECT_EQ(entry.IsDelta(), list->version == ListVersion::V400);
    }
}

TEST(FileList, ClampsNumbersAsSigned)
{
    ListFields fields(L"\"-1\",,\"4294967295\",\"\",-1,99999999999999999999");
    EXPECT_EQ(fields.Number32(), 0xFFFFFFFFu);
    EXPECT_EQ(fields.Number32(), 0x7FFFFFFFu);
    EXPECT_EQ(fields.Number64(), kAnySize);
    EXPECT_EQ(fields.Number64(), 0x7FFFFFFFFFFFFFFFu);
    EXPECT_TRUE(fields.Ok());
}

TEST(FileList, OneFaultSpoilsTheList)
{
    EXPECT_TRUE(Parse(L"NFO400"));
    EXPECT_TRUE(Parse(ListOf(std::wstring(241, L'a'))));

    for (const std::wstring& text : {
             std::wstring(),
             std::wstring(L"NFO"),
             std::wstring(L"XFO400"),
             std::wstring(L"NFO500"),
             L"\xFEFFNFO400\n" + kLine400,
             L"NFO200\n" + kLine300,
             ListOf(L"a", L"2147483647,1,2,3"),
             ListOf(L"..\\a") + L"\n" + kLine400,
             ListOf(L"C:\\a"),
             ListOf(L"\\a"),
             ListOf(L"a:stream"),
             ListOf(L"NUL"),
             ListOf(L"."),
             ListOf(std::wstring(242, L'a')),
             ListOf(std::wstring(241, L'a'), L"1,1,2,3"),
             ListOf(L"Game.exe."),
             ListOf(L"data /a"),
             ListOf(L"Game.exe") + L"\n\"GAME.EXE\",1,2,3,4,5,6,0,0",
             ListOf(L"\u00C9t\u00E9\\\u0414") + L"\n\"\u00E9t\u00C9\\\u0434\",1,2,3,4,5,6,0,0",
         })
    {
        EXPECT_FALSE(Parse(text)) << text;
    }
}

TEST(FileList, TheShortReaderReadsVersions200And400OfOneNameEach)
{
    const FileListMap files = ParseFileListText(L"NFO400\n" + kLine400 + L"\ndata\\b.bin,1,2,3,4,5,6");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at(L"data\\a.bin").checksum, 43981u);
    EXPECT_EQ(ParseFileListText(L"NFO200\n" + kLine200).at(L"data\\a.bin").size, 1000u);

    EXPECT_TRUE(ParseFileListText(L"NFO300\n" + kLine300).empty());
    EXPECT_TRUE(ParseFileListText(L"NFO400\n" + kLine400 + L"\nb,1,2,3,4,5").empty());
    EXPECT_TRUE(ParseFileListText(L"NFO400\n" + kLine400 + L"\nDATA\\A.BIN,1,2,3,4,5,6").empty());
}

TEST(FileList, TimesAreTheSameWithinTwoSecondsOfOneUpperHalf)
{
    EXPECT_TRUE(IsSameFileTime({19'999'999, 7}, {0, 7}));
    EXPECT_FALSE(IsSameFileTime({0, 7}, {20'000'000, 7}));
    EXPECT_FALSE(IsSameFileTime({0xFFFFFFFF, 7}, {0, 8}));
}

} // namespace
} // namespace qel::test
