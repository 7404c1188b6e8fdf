/*
 * Feeds spoilt, incomplete and maliciously named zip and cabinet archives to the extractors and
 * checks the error, the log line and what is left on disk. Publish packs tree_ into archives in
 * the server's folder, Parts describes them as packages, and the tests damage the files in between
 * or rename entries while packing. Most go through ExtractZip or ExtractCab, which record the
 * failure in the job; the others drive CZipExtractor or CCabExtractor directly to see their own
 * error or where they stop.
 */
#include "engine/install/install_fixture.h"

#include "engine/install/archive/cab_extractor.h"
#include "engine/install/archive/zip_extractor.h"
#include "engine/install/package_extraction.h"
#include "engine/job/job_fixture.h"
#include "engine/job/job_state.h"
#include "foundation/base/enums.h"
#include "foundation/files/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"

namespace qel::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

class DamagedArchive : public InstallTest
{
protected:
    // These tests call the extractors without running a job, so the job's state and log are set up
    // here.
    DamagedArchive()
    {
        Job().Start();
        Job().SetLogSink(&CQELLog::GetInstance());
    }

    /// The server's files of those names, as parts without checksums.
    std::vector<PackagePart> Parts(std::initializer_list<std::wstring> names) const
    {
        std::vector<PackagePart> parts;
        for (const std::wstring& name : names)
            parts.push_back({.path = www_ + L"\\" + name, .size = Contents(www_ + L"\\" + name).size()});
        return parts;
    }

    /// Three cabinets: "a" and "b" begin in the first, "b" ends and "c" begins in the second.
    std::vector<PackagePart> PublishSet()
    {
        // Together 151,000 bytes of noise, which doesn't shrink, cut at about 70,000 and 140,000.
        // "b" runs from 1,000 to 101,000 and so crosses the first cut, and "c" crosses the second.
        tree_ = {{L"a", Noise(1'000)}, {L"b", Noise(100'000, 2)}, {L"c", Noise(50'000, 3)}};
        Publish(L"set.cab", {{L"part_size", 70'000}});
        return Parts({L"set.cab", L"set.c01", L"set.c02"});
    }
};

TEST_F(DamagedArchive, NoNameLeadsOutOfTheInstallFolder)
{
    // Lies beside the install folder, so one step up is enough to reach it.
    const std::wstring canary = temp_ / L"games\\canary.txt";
    Put(canary, "untouched");
    tree_ = {{L"evil", "overwritten"}};

    // Steps upwards in several spellings, one with a blank after the dots; an absolute path; the
    // same without its drive; a path relative to a drive; a stream of a file; two device names;
    // and the folder itself.
    for (const std::wstring& name : std::vector<std::wstring>{
             L"..\\canary.txt", L"../canary.txt", L"a\\..\\..\\canary.txt", L".. \\canary.txt", canary,
             canary.substr(2), L"C:canary.txt", L"Game.exe:stream", L"nul", L"data\\COM1.txt", L"."})
    {
        SCOPED_TRACE(ToUtf8String(name));
        // The entry is packed from "evil" but carries this name in the archive.
        const JsonObject options{{L"rename", JsonObject{{L"evil", name}}}};

        Publish(L"evil.zip", options);
        EXPECT_FALSE(ExtractZip(Parts({L"evil.zip"}), ZipLayout::Files, folder_));
        EXPECT_EQ(Job().GetError(), JobFailed(Stage::Installing, ErrorResult::ExtractZip, -103));

        Publish(L"evil.cab", options);
        EXPECT_FALSE(ExtractCab(Parts({L"evil.cab"}), folder_, InstallType::Web));
        EXPECT_EQ(Job().GetError(), JobFailed(Stage::Installing, ErrorResult::ExtractCabinet, ERROR_INVALID_NAME));

        // Compares the whole tree above the install folder, so a file written anywhere in it would
        // show, not just a changed canary.
        EXPECT_EQ(ReadTree(temp_ / L"games"), (Tree{{L"canary.txt", "untouched"}}));
    }
}

TEST_F(DamagedArchive, NamesThatWindowsTakesForOneFileOrTheLaunchersAreRefusedBeforeAnythingIsWritten)
{
    // The launcher's own names contain the game code, as in "4660.dat" or "Download\4660", so the
    // cases below depend on it.
    Job().SetGameCode(4660);
    // The files are packed in the order of their names, and "b.txt" runs on into the second cabinet of a set.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"A.TXT", L"The archive names one file twice : a.txt / A.TXT"},
        {L"B.TXT", L"The archive names one file twice : b.txt / B.TXT"},
        {L"a.txt.", L"The archive names a file that can't be in the game's folder : a.txt."},
        {L"a.txt ", L"The archive names a file that can't be in the game's folder : a.txt "},
        {L"\u00C4.txt", L"The archive names one file twice : \u00C4.txt / \u00E4.txt"},
        {L"\u0414\uFF21.txt", L"The archive names one file twice : \u0414\uFF21.txt / \u0434\uFF41.txt"},
        {L"A.txt\\x", L"The archive names one file twice : a.txt / A.txt\\x"},
        {L"A.TXT.new", L"The archive names a file of the launcher's : A.TXT.new / a.txt"},
        {L"b.txt.3.__reboot__.bak", L"The archive names a file of the launcher's : b.txt.3.__reboot__.bak / b.txt"},
        {L"4660_QEL_RESTORE_FLAG",
         L"The archive names a file of the launcher's : 4660_QEL_RESTORE_FLAG / 4660_QEL_RESTORE_FLAG"},
        {L"Download\\4660\\a", L"The archive names a file of the launcher's : Download\\4660\\a / Download\\4660"},
        {L"4660_qel_v1", L"The archive names a file of the launcher's : 4660_qel_v1 / 4660_QEL_v1"},
        {L"4660_QEL_v2\\x", L"The archive names a file of the launcher's : 4660_QEL_v2\\x / 4660_QEL_v2"},
        {L"4660.dat\\x", L"The archive names a file of the launcher's : 4660.dat\\x / 4660.dat"},
        {L"a.txt.new\\y", L"The archive names a file of the launcher's : a.txt.new\\y / a.txt"},
        {L"QEL.LOG", L"The archive names a file of the launcher's : QEL.LOG / QEL.log"},
        {L"x64\\QELDll.dll", L"The archive names a file of the launcher's : x64\\QELDll.dll / x64\\QELDll.dll"},
        {L"download", L"The archive names a file of the launcher's : download / Download"},
    };
    RecordedLog log;
    Job().SetLogSink(&log);
    for (const auto& [renamed, log_line] : cases)
    {
        SCOPED_TRACE(ToUtf8String(renamed));
        tree_ = {{L"a.txt", Noise(1'000)},
                 {L"b.txt", Noise(100'000, 2)},
                 {L"z", "z"},
                 {L"\u00E4.txt", "a"},
                 {L"\u0434\uFF41.txt", "b"}};
        // "z" is packed behind "a.txt" and "b.txt". If names were checked one at a time during
        // extraction, those two would be on disk by then, and the folder would not be empty.
        const JsonObject rename{{L"z", renamed}};

        Publish(L"one.zip", {{L"rename", rename}});
        EXPECT_FALSE(ExtractZip(Parts({L"one.zip"}), ZipLayout::Files, folder_));
        EXPECT_EQ(Job().GetError(), JobFailed(Stage::Installing, ErrorResult::ExtractZip, -103));
        EXPECT_THAT(ReadTree(folder_), IsEmpty());

        Publish(L"one.cab", {{L"rename", rename}, {L"part_size", 70'000}});
        EXPECT_FALSE(ExtractCab(Parts({L"one.cab", L"one.c01"}), folder_, InstallType::Web));
        // The table holds no error code; it follows from the message. A name that can't be in the
        // folder is invalid, and all others clash with a file.
        const DWORD reason = log_line.find(L"can't be in") != log_line.npos ? ERROR_INVALID_NAME : ERROR_FILE_EXISTS;
        EXPECT_EQ(static_cast<int32_t>(Job().GetError().detail), static_cast<int32_t>(reason));
        EXPECT_EQ(Job().GetError().result, ErrorResult::ExtractCabinet);
        EXPECT_THAT(ReadTree(folder_), IsEmpty());
        // What follows the line is checked as well, so a longer name that merely begins with the
        // expected one doesn't pass.
        EXPECT_TRUE(log.Has(log_line + L"\n")) << ToUtf8String(log_line);
        EXPECT_TRUE(log.Has(log_line + L" (")) << ToUtf8String(log_line);
    }
    // `log` dies with this test, and the job must not keep a pointer to it.
    Job().SetLogSink(&CQELLog::GetInstance());
}

TEST_F(DamagedArchive, ANameThatReachesAnotherFileByItsAliasIsRefused)
{
    // The file of the long name is written first, and keeps its bytes, or was there before.
    const std::wstring alias = AliasOf(L"longfilename.txt");
    const std::wstring line = Format(L"The archive names a file that reaches another : %s / %s",
                                     folder_ + L'\\' + alias, folder_ + L"\\longfilename.txt");
    for (const bool was_there : {false, true})
    {
        SCOPED_TRACE(was_there ? "installed beside an earlier file" : "both in the archive");
        const Tree before = was_there ? Tree{{L"longfilename.txt", "the player's"}} : Tree{};
        tree_ = {{L"z", "the alias's"}};
        // Sorts before "z", so it is extracted first and the alias then points at it.
        if (!was_there)
            tree_[L"longfilename.txt"] = Noise(1'000);
        const JsonObject options{{L"rename", JsonObject{{L"z", alias}}}};

        DeleteFolderTree(folder_);
        PutTree(folder_, before);
        Publish(L"alias.zip", options);
        EXPECT_FALSE(ExtractZip(Parts({L"alias.zip"}), ZipLayout::Files, folder_));
        EXPECT_EQ(Job().GetError(), JobFailed(Stage::Installing, ErrorResult::ExtractZip, -103));
        const Tree kept = was_there ? before : Tree{{L"longfilename.txt", tree_[L"longfilename.txt"]}};
        EXPECT_TRUE(HoldsTree(folder_, kept));

        // The cabinet must start from the same state as the zip did.
        DeleteFolderTree(folder_);
        PutTree(folder_, before);
        Publish(L"alias.cab", options);
        EXPECT_FALSE(ExtractCab(Parts({L"alias.cab"}), folder_, InstallType::Web));
        EXPECT_EQ(Job().GetError(), JobFailed(Stage::Installing, ErrorResult::ExtractCabinet, ERROR_FILE_EXISTS));
        EXPECT_TRUE(HoldsTree(folder_, kept));
        EXPECT_THAT(ToUtf8String(CQELLog::GetInstance().GetLogText()), HasSubstr(ToUtf8String(line)));
    }
}

TEST_F(DamagedArchive, EveryFlawOfAZipHasItsError)
{
    tree_ = {{L"a.txt", std::string(1'000, 'a')}};
    Publish(L"good.zip");
    // The same content with 64-bit fields, for the flaws in the records that an ordinary zip
    // lacks.
    Publish(L"wide.zip", {{L"zip64", true}});
    const std::string good = Contents(www_ + L"\\good.zip");
    const std::string wide = Contents(www_ + L"\\wide.zip");

    // Overwrites bytes at an offset from a record's signature.
    const auto with = [](std::string zip, const char* signature, size_t offset, std::initializer_list<char> bytes) {
        return zip.replace(zip.rfind(signature) + offset, bytes.size(), bytes);
    };
    const char* const local = "PK\3\4";
    const char* const central = "PK\1\2";
    const char* const end = "PK\5\6";
    // The central record has one more field of two bytes near its start, so a field at 8 in the
    // local header is at 10 there. Changing both keeps the headers in agreement, and the fault
    // must be found in the data itself instead of by comparing them.
    const auto with_both = [&](size_t local_offset, std::initializer_list<char> bytes) {
        return with(with(good, local, local_offset, bytes), central, local_offset + 2, bytes);
    };

    // One flaw for each check of the reader. Changes to a single header test that the two are
    // compared, as with the size of 1 against 1000.
    const struct
    {
        // Some offsets are sums. Local 35 is the header of 30 bytes plus the name "a.txt", so it
        // hits the first byte of the compressed data. Central 51 is 46 plus 5, where the extra
        // field of the wide archive begins; its local header offset lies at 71, after 4 bytes of
        // ID and size and two 8-byte sizes. In the end record, 10 holds the number of entries:
        // with 2 instead of 1 the reader takes the end record for a second central header and
        // reports its signature, 6054b50.
        std::string zip;
        int code;
        // A part of the expected message. Some numbers in it are hexadecimal: version 20 is
        // reported as 14 for the central record, but as 20 for the local header.
        const wchar_t* message;
    } flaws[] = {
        {good.substr(good.size() - 22), -103, L".zip size is Invalid : 22"},
        {good + "a comment", -103, L"End Record Signature is wrong"},
        {with(good, end, 4, {9}), -103, L"Disk Number is wrong"},
        {with(good, end, 6, {1}), -103, L"Disk Number is wrong"},
        {with(good, end, 10, {2}), -103, L"Central File Header Signature is wrong : 6054b50"},
        {with(good, end, 18, {9}), -113, L"ReadFile is Error"},
        {with(good, central, 4, {20}), -103, L"Made version is wrong : 14"},
        {with(good, central, 28, {0, 1}), -103, L"File Name Length is wrong : 256"},
        {with(good, central, 28, {120}), -113, L"ReadFile Error(38)"},
        {with(good, central, 34, {7}), -103, L"Disk Number is wrong"},
        {with(good, central, 44, {9}), -113, L"ReadFile is Error"},
        {with(good, local, 4, {20}), -103, L"Needed version is wrong : 20"},
        {with(good, local, 22, {1, 0}), -103, L"Uncompressed Size is wrong : 1(diff), 1000"},
        {with(good, local, 26, {4}), -103, L"File Name Length is wrong"},
        {with(good, local, 35, {7}), -3, L"Entry data is corrupt"},
        {with_both(8, {0}), -103, L"Compress Method is wrong : 0"},
        {with_both(14, {1, 2, 3}), -105, L"CRC is wrong"},
        {with_both(18, {4}), -103, L"Entry data ends early"},
        {with_both(22, {0, 9}), -103, L"Entry data ends early"},
        {with_both(22, {9, 0}), -103, L"Entry data is too long"},
        {with(wide, central, 51, {2}), -103, L"Extra Field ID is wrong : 2"},
        {with(wide, central, 53, {24}), -103, L"Extra Field Size is wrong : 24"},
        {with(wide, central, 71, {-1, -1, -1, -1, -1, -1, -1, -1}), -113, L"ReadFile is Error"},
        {with(wide, "PK\6\7", 4, {-1, -1, -1, -1}), -103, L"Disk Number is wrong"},
        {with(wide, "PK\6\6", 12, {45}), -103, L"Made Version is wrong : 45"},
        {with(wide, "PK\6\6", 32, {-1, -1, -1, -1, -1, -1, -1, -1}), -103, L"Central File Header Signature"},
    };
    for (const auto& flaw : flaws)
    {
        SCOPED_TRACE(&flaw - flaws);
        Put(www_ + L"\\bad.zip", flaw.zip);
        CZipExtractor extractor;
        extractor.AddPart(Parts({L"bad.zip"}).front());

        // A flaw may show on opening or not until the data is unpacked; either way the extractor
        // must fail.
        EXPECT_FALSE(extractor.Open(ZipLayout::Files) && extractor.UnzipAll(folder_));
        EXPECT_EQ(extractor.LastError().code, flaw.code);
        EXPECT_THAT(extractor.LastError().message, HasSubstr(flaw.message));
    }
}

TEST_F(DamagedArchive, AZipPartThatIsMissingOrCutIsAnError)
{
    Publish(L"game.zip", {{L"part_size", 500'000}});
    const std::vector<PackagePart> parts = Parts({L"game.z01", L"game.zip"});

    // The part still claims its full 500,000 bytes.
    Put(parts[0].path, Contents(parts[0].path).substr(0, 400'000));
    EXPECT_FALSE(ExtractZip(parts, ZipLayout::Files, folder_));
    EXPECT_EQ(Job().GetError().result, ErrorResult::ExtractZip);

    RemoveFile(parts[0].path);
    EXPECT_FALSE(ExtractZip(parts, ZipLayout::Files, folder_));
    EXPECT_EQ(static_cast<int32_t>(Job().GetError().detail), -110);
}

TEST_F(DamagedArchive, AMissingPartIsNamedForWhatItWasWantedFor)
{
    tree_ = {{L"big.bin", Noise(700'000)}};
    Publish(L"game.zip", {{L"part_size", kPartSize}});
    const std::vector<PackagePart> parts = Parts({L"game.z01", L"game.z02", L"game.zip"});
    const std::string first = Contents(parts[0].path);
    const std::string second = Contents(parts[1].path);
    const std::string last = Contents(parts[2].path);

    // The directory is in the last part; its end record says where it starts.
    const size_t start_disk = last.rfind("PK\5\6") + 6;
    const struct
    {
        // Runs after all three parts have been restored, so each case has just its own damage.
        std::function<void()> spoil;
        std::wstring message;
    } missing[] = {
        {[&] { RemoveFile(parts[0].path); }, L" : " + parts[2].path + L", " + parts[0].path},
        {[&] { RemoveFile(parts[1].path); }, L" : " + parts[2].path + L" / FileDataDiskNum : 1"},
        {[&] {
             RemoveFile(parts[0].path);
             Put(parts[2].path, std::string(last).replace(start_disk, 2, 2, '\0'));
         },
         L" : " + parts[2].path + L", DiskNumber : 0"},
    };
    for (const auto& part : missing)
    {
        SCOPED_TRACE(&part - missing);
        Put(parts[0].path, first);
        Put(parts[1].path, second);
        Put(parts[2].path, last);
        part.spoil();

        CZipExtractor extractor;
        for (const PackagePart& each : parts)
            extractor.AddPart(each);
        EXPECT_FALSE(extractor.Open(ZipLayout::Files) && extractor.UnzipAll(folder_));
        EXPECT_TRUE(extractor.LastError().Is(UnzipCode::OpenFile));
        EXPECT_THAT(extractor.LastError().message, EndsWith(part.message));
    }
}

TEST_F(DamagedArchive, TheCrcOfAnEmbeddedArchiveNamesItsPackage)
{
    tree_ = {{L"a.txt", std::string(1'000, 'a')}};
    Publish(L"good.zip");
    std::string zip = Contents(www_ + L"\\good.zip");
    // One bit of the CRC, in the local header and in the central record alike.
    zip[zip.rfind("PK\3\4") + 14] ^= 1;
    zip[zip.rfind("PK\1\2") + 16] ^= 1;

    const std::wstring package = temp_ / L"package.exe";
    const std::string program(1'000, 'p');
    // The archive has 1,000 bytes before it and a signature after it. Offset and size must confine
    // the reader to what lies between, as the zip's end record is no longer at the end of the
    // file.
    Put(package, program + zip + "a signature");
    CZipExtractor extractor;
    extractor.AddPart({.path = package, .data_offset = program.size(), .size = zip.size()});

    EXPECT_FALSE(extractor.Open(ZipLayout::Embedded) && extractor.UnzipAll(folder_));
    EXPECT_TRUE(extractor.LastError().Is(UnzipCode::CrcMismatch));
    // The archive and the package that holds it are one file here, so its path appears twice.
    EXPECT_THAT(extractor.LastError().message, EndsWith(package + L" / " + package));
}

TEST_F(DamagedArchive, ADamagedCabinetShowsItsFirstBytesUnlessALocalPackageHoldsIt)
{
    Job().SetLogSink(&CQELLog::GetInstance());
    Publish(L"game.cab");
    std::string cabinet = Contents(www_ + L"\\game.cab");
    cabinet[cabinet.size() / 2] ^= 1;
    const std::string program(1'000, 'p');

    // The last column tells whether the log should show the damaged file. What decides is the type
    // of the install, not the offset: a manual patch with the cabinet 1,000 bytes into the file is
    // shown, a local package is not.
    const struct
    {
        const wchar_t* name;
        uint64_t offset;
        InstallType type;
        bool dumped;
    } cases[] = {
        {L"downloaded.cab", 0, InstallType::Web, true},
        {L"Game.c01", 0, InstallType::LocalPackage, false},
        {L"Patch.exe", program.size(), InstallType::ManualPatch, true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(ToUtf8String(each.name));
        const std::wstring path = temp_ / each.name;
        Put(path, each.offset != 0 ? program + cabinet : cabinet);

        EXPECT_FALSE(
            ExtractCab({{.path = path, .data_offset = each.offset, .size = cabinet.size()}}, folder_, each.type));
        EXPECT_EQ(Job().GetError().result, ErrorResult::ExtractCabinet);
        // The log is not cleared between the cases. Each has a path of its own, so an earlier dump
        // can't be taken for this one.
        const bool dumped = CQELLog::GetInstance().GetLogText().find(L"File Path : " + path) != std::wstring::npos;
        EXPECT_EQ(dumped, each.dumped);
    }
    Job().SetLogSink(nullptr);
}

TEST_F(DamagedArchive, ADamagedCabinetIsBlamedOnItsChecksumWhenItHasOne)
{
    Publish(L"game.cab");
    std::vector<PackagePart> parts = Parts({L"game.cab"});
    const std::string good = Contents(parts[0].path);
    // Taken while the file is whole, so each damaged version below fails to match it.
    const uint32_t checksum = *GetFileAdler32(parts[0].path);

    std::string flipped = good;
    flipped[good.size() / 2] ^= 1;
    // Bytes 26 and 27 of a cabinet's header hold its number of folders.
    const std::string without_folders = std::string(good).replace(26, 2, 2, '\0');
    // A flipped bit, no folders, the last byte lost, little more than the header left, and a web
    // page in place of the cabinet.
    for (const std::string& bad :
         {flipped, without_folders, good.substr(0, good.size() - 1), good.substr(0, 50), std::string("<html>")})
    {
        SCOPED_TRACE(bad.size());
        Put(parts[0].path, bad);
        // Zero means that there is no checksum to compare, so the cabinet itself is blamed. With a
        // checksum, the same damage is reported as a mismatch.
        parts[0].checksum = 0;
        EXPECT_FALSE(ExtractCab(parts, folder_, InstallType::Web));
        EXPECT_EQ(Job().GetError().result, ErrorResult::ExtractCabinet);

        parts[0].checksum = checksum;
        EXPECT_FALSE(ExtractCab(parts, folder_, InstallType::Web));
        EXPECT_EQ(Job().GetError().result, ErrorResult::ChecksumMismatch);
    }

    // The checksum is still set, but a file that isn't there is reported as such and not as a
    // mismatch.
    RemoveFile(parts[0].path);
    EXPECT_FALSE(ExtractCab(parts, folder_, InstallType::Web));
    EXPECT_EQ(Job().GetError().result, ErrorResult::OpenCabinet);
}

TEST_F(DamagedArchive, TheNextCabinetMustBeThereAndSafelyNamed)
{
    const std::vector<PackagePart> set = PublishSet();
    // One part is given, yet "b" ends in the second: the extractor finds that one by the name
    // stored in the first, in the same folder.
    EXPECT_TRUE(ExtractCab({set[0]}, folder_, InstallType::Web));
    EXPECT_EQ(Contents(folder_ + L"\\b"), tree_[L"b"]);

    const std::string first = Contents(set[0].path);
    Put(temp_ / L"x.c1", Contents(set[1].path));
    // Both names have seven characters, so nothing else in the header moves. The file exists at
    // that place, so the error is about the name and not about a missing file.
    Put(set[0].path, std::string(first).replace(first.find("set.c01"), 7, "..\\x.c1"));
    EXPECT_FALSE(ExtractCab({set[0]}, folder_, InstallType::Web));
    EXPECT_EQ(static_cast<int32_t>(Job().GetError().detail), ERROR_INVALID_NAME);

    Put(set[0].path, first);
    // The list skips the second cabinet, and the third can't continue the first.
    EXPECT_FALSE(ExtractCab({set[0], set[2]}, folder_, InstallType::Web));

    RemoveFile(set[1].path);
    EXPECT_FALSE(ExtractCab({set[0]}, folder_, InstallType::Web));
    EXPECT_EQ(static_cast<int32_t>(Job().GetError().detail), ERROR_FILE_NOT_FOUND);
}

TEST_F(DamagedArchive, ARollbackSparesFilesThatWereThereBefore)
{
    const std::vector<PackagePart> set = PublishSet();
    // Damages the end of the third cabinet, by which time "a" and "b" have been dealt with and
    // there is something to roll back.
    FlipByte(set[2].path, -1);
    Put(folder_ + L"\\a", "the player's own");

    EXPECT_FALSE(ExtractCab(set, folder_, InstallType::Web));
    // The rollback deletes what the extraction added. A file of this name was there before, so it
    // stays; "b" is new and goes.
    EXPECT_TRUE(Exists(folder_ + L"\\a"));
    EXPECT_FALSE(Exists(folder_ + L"\\b"));
}

TEST_F(DamagedArchive, ACancelEndsAfterTheFileInHandWithoutAnError)
{
    const std::vector<PackagePart> set = PublishSet();
    Publish(L"game.zip");
    // Cancelled before anything is extracted, so each call below meets the cancel at its first
    // check.
    Job().Cancel();

    EXPECT_FALSE(ExtractCab(set, folder_, InstallType::Web));
    EXPECT_THAT(ReadTree(folder_), IsEmpty());

    CCabExtractor extractor;
    ASSERT_TRUE(extractor.Open(set));
    // 1,000 + 100,000: the files that begin in the first cabinet. "c" is not included, as it
    // begins in the second.
    EXPECT_EQ(extractor.GetExpectedSize(), 101'000u);
    NameGate gate(folder_, 0);
    EXPECT_FALSE(extractor.ExtractAllFiles(gate));
    // The extractor by itself finishes "a", then stops and leaves it, whereas the folder was empty
    // after ExtractCab.
    EXPECT_EQ(ReadTree(folder_), (Tree{{L"a", tree_[L"a"]}}));

    DeleteFolderTree(folder_);
    EXPECT_FALSE(ExtractZip(Parts({L"game.zip"}), ZipLayout::Files, folder_));
    // ExtractZip, unlike ExtractCab, leaves the finished file in place after a cancel.
    EXPECT_EQ(ReadTree(folder_), (Tree{{L"a", tree_[L"a"]}}));
    EXPECT_EQ(Job().GetError().result, ErrorResult::None);
}

} // namespace
} // namespace qel::test
