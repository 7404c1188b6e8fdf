/*
 * Runs whole install jobs on freshly packed archives and checks the files, progress and errors
 * that they leave. WebPackage tests fetch their package from the sandbox server, and LocalPackage
 * tests unpack a setup program built by MakeSetup. Both share params_, and neither Publish nor
 * MakeSetup resets all of it, so tests that loop over several packages must restore what they
 * changed or order their cases with care.
 */
#include "engine/install/install_fixture.h"

#include "engine/facade/job_facades.h"
#include "engine/job/job_state.h"
#include "engine/patch/manual_patch.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/text/encoding.h"
#include "support/sandbox.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;
using testing::UnorderedElementsAre;

uint64_t SizeOf(const Tree& tree)
{
    uint64_t size = 0;
    for (const auto& [name, content] : tree)
        size += content.size();
    return size;
}

class WebPackage : public InstallTest
{
protected:
    void ExpectCleanInstall()
    {
        // This file is not in tree_, so IsInstalled passes only if the job emptied the folder
        // first.
        Put(folder_ + L"\\stale.txt", "of an older install");
        EXPECT_TRUE(RunJob());
        EXPECT_TRUE(IsInstalled());
        EXPECT_EQ(GetJobProgress().stage, Stage::InstallFinished);
        EXPECT_EQ(GetJobProgress().done_bytes, GetJobProgress().total_bytes);
        // Nothing may stay among the downloads once the install is finished.
        EXPECT_THAT(ReadTree(downloads_), IsEmpty());
    }
};

TEST_F(WebPackage, EveryKindInstallsTheSameTree)
{
    // Covers both archive formats, whole and in parts, and for zip also the zip64 records. The
    // rounds share one target folder, so each after the first also replaces a complete earlier
    // install.
    const std::pair<std::wstring, JsonObject> kinds[] = {
        {L"plain.zip", {}},
        {L"wide.zip", {{L"zip64", true}}},
        {L"split.zip", {{L"part_size", kPartSize}}},
        {L"wide_split.zip", {{L"zip64", true}, {L"part_size", kPartSize}}},
        {L"plain.cab", {}},
        {L"set.cab", {{L"part_size", kPartSize}}},
    };
    for (const auto& [name, options] : kinds)
    {
        SCOPED_TRACE(ToUtf8String(name));
        Publish(name, options);
        ExpectCleanInstall();
    }
}

TEST_F(WebPackage, EveryKindOfNameInstallsFromZipAndCabinet)
{
    tree_ = EveryKindOfName(NameLetters::Ansi);
    params_.install_folder = temp_ / L"games of every player of this machine\\Game";
    // Guards the premise of the test: the longest path, with 1 for the separator, must exceed
    // MAX_PATH, or long paths would go untested.
    ASSERT_GT(params_.install_folder.size() + 1 + LongestName(tree_), size_t{MAX_PATH});
    for (const wchar_t* name : {L"names.zip", L"names.cab"})
    {
        SCOPED_TRACE(ToUtf8String(name));
        Publish(name);
        EXPECT_TRUE(RunJob());
        // IsInstalled looks at folder_, which this test doesn't install into, so the chosen folder
        // is checked instead.
        EXPECT_TRUE(HoldsTree(params_.install_folder, tree_));
    }
}

TEST_F(WebPackage, ACabinetFromAnotherToolInstallsWithoutAList)
{
    PutTree(temp_ / L"source", tree_);
    // Goes into the cabinet but not into tree_, so the install must leave it out for IsInstalled
    // to pass.
    Put(temp_ / L"source\\GAME.INF", "the packer's own notes");
    sandbox::Call("pack_with_gcab", {{L"source", temp_ / L"source"}, {L"output", www_ + L"\\game.cab"}});
    // The location is the cabinet itself, since this packer writes no list beside it.
    params_.download_locations = url_ + L"/game.cab";

    EXPECT_TRUE(RunJob());
    EXPECT_TRUE(IsInstalled());
}

TEST_F(WebPackage, TheCentralDirectoryMayRunOverSeveralParts)
{
    // A zip directory record takes 46 bytes plus its name, so these 30 files need at least 1,550
    // bytes of directory, more than three parts of 512 bytes. The first file is empty.
    tree_.clear();
    for (int i = 0; i < 30; ++i)
        tree_[L"file" + std::to_wstring(i)] = Noise(40 * i, i);
    Publish(L"game.zip", {{L"part_size", 512}, {L"zip64", true}});

    ExpectCleanInstall();
    // Progress counts unpacked bytes, not the packed size.
    EXPECT_EQ(GetJobProgress().total_bytes, SizeOf(tree_));

    // More records than one read of the directory takes, which end at every place in a read.
    tree_.clear();
    // Names of varying length make records of varying length, so their ends shift against the
    // reads. At 147 bytes or more each, 3,000 records take over 440,000 bytes.
    for (int i = 0; i < 3'000; ++i)
        tree_[std::wstring(100 + i % 7, L'a') + std::to_wstring(i)] = std::to_string(i);
    Publish(L"many.zip");
    ExpectCleanInstall();
    EXPECT_EQ(GetJobProgress().total_bytes, SizeOf(tree_));
}

TEST_F(WebPackage, FilesInTheWayAreReplaced)
{
    // With emptying left on, the old file would be gone before the new one reached it, and nothing
    // would be in the way.
    params_.delete_target = false;
    for (const wchar_t* name : {L"game.zip", L"game.cab"})
    {
        Publish(name);
        Put(folder_ + L"\\Game.exe", "old");
        // A read-only file can't simply be opened for writing, so the job has to deal with the
        // attribute itself.
        SetFileAttributesW((folder_ + L"\\Game.exe").c_str(), FILE_ATTRIBUTE_READONLY);
        EXPECT_TRUE(RunJob());
        EXPECT_TRUE(IsInstalled());
    }
}

TEST_F(WebPackage, AFileInUseIsMovedAsideAndZipTimesAreUtc)
{
    params_.delete_target = false;
    Publish(L"game.zip");
    const std::wstring path = folder_ + L"\\Game.exe";
    Put(path, "running");
    // Occupies the first backup name, so the job has to move on to number 1 instead of overwriting
    // or failing.
    Put(path + L".0.__reboot__.bak", "left from last time");
    // Sharing read and delete but not write blocks overwriting while still allowing a rename, as
    // with a running program. It is opened after the Put above, whose write it would refuse, and
    // stays open during the job.
    const UniqueHandle running(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));

    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Contents(path), "the program");
    EXPECT_EQ(Contents(path + L".1.__reboot__.bak"), "running");

    // A FILETIME counts steps of 100 nanoseconds, so 10,000,000 of them make a second.
    const auto seconds = [](const std::wstring& file) {
        return std::bit_cast<uint64_t>(GetFileInfo(file)->last_write) / 10'000'000;
    };
    // Zip times have steps of two seconds, so an odd source second is rounded down, 41 to 40. A
    // time taken as local instead of UTC would be off by the zone's whole offset.
    EXPECT_EQ(seconds(path), seconds(temp_ / L"source\\Game.exe") / 2 * 2);
}

using LocalPackage = InstallTest;

TEST_F(LocalPackage, EveryKindInstallsTheSameTreeAlsoWhenSigned)
{
    const std::pair<InstallType, JsonObject> kinds[] = {
        {InstallType::LocalPackage, {}},
        {InstallType::LocalPackage, {{L"part_size", kPartSize}}},
        {InstallType::LocalPackage, {{L"archive", L"cab"}}},
        {InstallType::LocalPackage, {{L"archive", L"cab"}, {L"part_size", kPartSize}}},
        {InstallType::LocalVariant, {{L"kind", L"separate_parts"}}},
        {InstallType::LocalVariant, {{L"kind", L"separate_parts"}, {L"part_size", kPartSize}}},
        {InstallType::LocalVariant, {{L"kind", L"separate_parts"}, {L"archive", L"cab"}, {L"part_size", kPartSize}}},
    };
    for (const auto& [type, options] : kinds)
    {
        SCOPED_TRACE(ToUtf8String(JsonValue(options).ToText()));
        MakeSetup(type, options);
        // MakeSetup read the offsets before these bytes were added, so the job must find the
        // package by those offsets and tolerate data after its end.
        Put(params_.setup_package_path, Contents(params_.setup_package_path) + "a signature");
        Put(folder_ + L"\\stale.txt", "of an older install");

        EXPECT_TRUE(RunJob());
        EXPECT_TRUE(IsInstalled());
    }
}

TEST_F(LocalPackage, AFaultyPackageIsRefusedBeforeAnythingIsDeleted)
{
    const std::wstring last_part = temp_ / L"내 설치.zip";
    // Each fault is applied after MakeSetup has rebuilt the package and reset its path, type and
    // offsets, so the faults don't add up. The install folder is not reset, which is why clearing
    // it comes last. The flipped byte keeps the size and so shows up only in the checksum, while a
    // dropped byte shows up in the size. An offset one too high finds no list, but a list cut to 6
    // bytes is found and then rejected.
    const std::pair<ErrorResult, std::function<void()>> faults[] = {
        {ErrorResult::PackagePartMissing, [&] { RemoveFile(last_part); }},
        {ErrorResult::SizeMismatch, [&] { Put(last_part, Contents(last_part).substr(1)); }},
        {ErrorResult::ChecksumMismatch, [&] { FlipByte(params_.setup_package_path, -1); }},
        {ErrorResult::SizeMismatch, [&] { params_.setup_values.first_part_offset = UINT32_MAX; }},
        {ErrorResult::NoPackageList, [&] { params_.setup_values.list_length = UINT32_MAX; }},
        {ErrorResult::NoPackageList, [&] { ++params_.setup_values.list_offset; }},
        {ErrorResult::BadList, [&] { params_.setup_values.list_length = 6; }},
        {ErrorResult::BadParameter, [&] { params_.setup_package_path.clear(); }},
        {ErrorResult::BadParameter, [&] { params_.install_type = InstallType::EngineFromPackage; }},
        {ErrorResult::BadParameter, [&] { params_.install_folder.clear(); }},
    };
    // Written once, before the loop, so it has to outlast all of the failed jobs.
    Put(folder_ + L"\\save.dat", "precious");
    for (const auto& [error, spoil] : faults)
    {
        MakeSetup(InstallType::LocalPackage, {{L"part_size", kPartSize}});
        spoil();
        EXPECT_FALSE(RunJob());
        EXPECT_EQ(GetJobLastError().result, error);
        EXPECT_EQ(GetJobProgress().stage, Stage::InstallFailed);
        EXPECT_THAT(ReadTree(folder_), ElementsAre(Key(L"save.dat")));
    }
}

TEST_F(LocalPackage, AFolderThatHoldsThePackageOrTheDownloadsIsNotEmptied)
{
    MakeSetup(InstallType::LocalPackage);
    params_.install_folder = temp_.Path();
    // Keeps the downloads out of the install folder, so that the package alone has to prevent the
    // emptying.
    params_.download_folder = L"C:\\Elsewhere";
    Put(temp_ / L"letter.txt", "precious");
    EXPECT_TRUE(RunJob());
    EXPECT_TRUE(Exists(temp_ / L"letter.txt"));
    EXPECT_TRUE(Exists(temp_ / L"Game.exe"));

    // Now the package lies outside the install folder and the downloads lie inside it, the other
    // reason not to empty it.
    params_.install_folder = folder_;
    params_.download_folder = folder_ + L"\\Download";
    Put(folder_ + L"\\Download\\7\\other.zip", "another game's download");
    EXPECT_TRUE(RunJob());
    EXPECT_TRUE(Exists(folder_ + L"\\Download\\7\\other.zip"));
}

TEST_F(LocalPackage, AManualPatchIsUnpackedAmongTheDownloadsAndRecorded)
{
    tree_ = {{L"data\\a.pak.gz", "a"}, {L"b.delta", "b"}};
    params_.registry_root_key = L"HKLM\\Software\\Zorun\\Game";
    for (const wchar_t* archive : {L"zip", L"cab"})
    {
        SCOPED_TRACE(archive);
        MakeSetup(InstallType::ManualPatch, {{L"kind", L"manual_patch"}, {L"archive", archive}});
        // A manual patch needs no install folder, although a local package without one is refused
        // as a bad parameter.
        params_.install_folder.clear();
        params_.delete_target = false;

        ASSERT_TRUE(RunJob());
        // The files stay packed, with their .gz and .delta names, under the download folder, the
        // game code and "manual".
        EXPECT_EQ(ReadTree(downloads_ + L"\\4242\\manual"), tree_);
        const auto records = CManualPatch(params_.registry_root_key).Load();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_THAT(records[0].files, UnorderedElementsAre(L"b.delta", L"data\\a.pak.gz"));
        EXPECT_TRUE(Exists(records[0].path + L"\\b.delta"));
        // Clears the first round's files, which could otherwise pass for those of the second
        // archive.
        DeleteFolderTree(downloads_ + L"\\4242\\manual");
    }

    params_.download_folder.clear();
    EXPECT_FALSE(RunJob());
    EXPECT_EQ(GetJobLastError().result, ErrorResult::BadParameter);
}

TEST_F(LocalPackage, AManualPatchBlamesTheRegistryOnlyWhenItRefused)
{
    const std::wstring base = L"HKLM\\Software\\Zorun\\Game";
    // MakeSetup leaves the folders and the registry key alone, so they are set again here to undo
    // the previous fault.
    const auto make = [&](const wchar_t* archive) {
        MakeSetup(InstallType::ManualPatch, {{L"kind", L"manual_patch"}, {L"archive", archive}});
        params_.install_folder.clear();
        params_.download_folder = downloads_;
        params_.registry_root_key = base;
    };

    // A cabinet that holds only the packer's own file brings nothing to record, and nothing is wrong with it.
    tree_ = {{L"내 설치.inf", "the packer's"}};
    make(L"cab");
    EXPECT_TRUE(RunJob());
    EXPECT_THAT(CManualPatch(base).Load(), IsEmpty());

    tree_ = {{L"b.delta", "b"}};
    // The first fault makes the path too long with a name of 240 letters; the second names a
    // registry root that doesn't exist.
    const std::pair<ErrorResult, std::function<void()>> faults[] = {
        {ErrorResult::BadParameter, [&] { params_.download_folder = downloads_ + L"\\" + std::wstring(240, L'd'); }},
        {ErrorResult::WriteRegistry, [&] { params_.registry_root_key = L"HKXX\\Game"; }},
    };
    // The registry fault strikes after unpacking and its file stays, so the final check finds
    // exactly one file, b.delta under the normal download folder, and none under the long one.
    for (const wchar_t* archive : {L"zip", L"cab"})
    {
        for (const auto& [error, spoil] : faults)
        {
            SCOPED_TRACE(archive);
            make(archive);
            spoil();
            EXPECT_FALSE(RunJob());
            EXPECT_EQ(GetJobLastError().result, error);
        }
    }
    // Too long a folder is refused before anything is unpacked.
    EXPECT_THAT(ReadTree(downloads_), ElementsAre(Key(L"4242\\manual\\b.delta")));
}

} // namespace
} // namespace qel::test
