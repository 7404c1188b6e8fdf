/*
 * Covers reading, writing, checksumming, moving, replacing and removing files, and reading
 * resources and versions out of a module. Each test works in a temporary folder, and many compare
 * the whole tree at the end, so that a leftover temporary file fails them as surely as wrong
 * content. Failures are told apart by error code wherever callers could act on the difference.
 * Replacements go through a StagedFile, which touches the target only on Commit.
 */
#include "foundation/base/thread.h"
#include "foundation/files/checksum.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/file_version.h"
#include "foundation/files/resources.h"
#include "foundation/files/safe_replace.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/files.h"
#include "support/result.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

// Gives each test a fresh folder. `folder_` has to stay the first member, because the two paths
// are built from it.
class Files : public testing::Test
{
protected:
    const TempFolder folder_;
    const std::wstring source_ = folder_ / L"source";
    const std::wstring target_ = folder_ / L"target";

    void PutReadOnlyTarget() const
    {
        Put(target_, "old");
        // Set after the write, since a read-only file can't be opened for writing.
        ASSERT_TRUE(SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_READONLY));
    }
};

TEST_F(Files, ReadsTellTheEndFromAFailure)
{
    Put(target_, "abcde");
    File file = File::Open(target_, File::Mode::Read);
    uint8_t buffer[3];
    EXPECT_EQ(file.Read(buffer), 3u);
    EXPECT_EQ(file.Read(buffer), 2u);
    // At the end Read gives 0; a failure gives nullopt, as it does below on the closed file.
    EXPECT_EQ(file.Read(buffer), 0u);

    EXPECT_TRUE(file.ReadAt(1, buffer));
    EXPECT_EQ(AsText(buffer), "bcd");
    // ReadAt moves the position too: 1 + 3 = 4, although the reads before it had reached 5.
    EXPECT_EQ(file.Position(), 4u);
    // ReadAt is all or nothing: at offset 3 only two of the three bytes are left, so it fails just
    // as it does at the end and beyond it.
    for (const uint64_t offset : {3, 5, 100})
    {
        EXPECT_FALSE(file.ReadAt(offset, buffer));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_HANDLE_EOF});
    }

    EXPECT_FALSE(file.Write(buffer));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Read(buffer), std::nullopt);
    EXPECT_FALSE(file.Write({}));
}

TEST_F(Files, OffsetsReachBeyondFourGigabytes)
{
    // Cut to 32 bits this offset would be 1, and the write would land inside "kept".
    constexpr uint64_t kFar = (uint64_t{1} << 32) + 1;
    Put(target_, "kept");
    File file = File::Open(target_, File::Mode::OpenOrCreate);
    ASSERT_TRUE(file.WriteAt(kFar, AsBytes("abc")));
    EXPECT_EQ(file.Size(), kFar + 3);
    EXPECT_EQ(GetFileSizeByName(target_), kFar + 3);
    EXPECT_EQ(GetHandleAdler32(file, kFar), 0x024A0126u);
    EXPECT_EQ(file.Position(), 0u);
    EXPECT_FALSE(file.WriteAt(UINT64_MAX, AsBytes("x")));

    // Truncate leaves the position at the new end, so the "i" follows "kep".
    ASSERT_TRUE(file.Truncate(3) && file.Write(AsBytes("i")) && file.Close());
    EXPECT_EQ(Contents(target_), "kepi");
}

TEST_F(Files, WholeFilesGetTheirFoldersAndRespectTheBound)
{
    const std::wstring path = folder_ / LR"(a\b\c\file)";
    const std::string content = Noise(17 * kMiB); // More than one transfer.
    ASSERT_TRUE(WriteWholeFile(path, AsBytes(content)));
    EXPECT_TRUE(AsText(ReadWholeFile(path, content.size()).value()) == content);

    // One byte over the bound is an error, not a shortened result.
    EXPECT_FALSE(ReadWholeFile(path, content.size() - 1));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_TOO_LARGE});
    EXPECT_FALSE(ReadWholeFile(source_, kMiB));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
}

TEST_F(Files, AFileIsNoFolderAndAWildcardNoFile)
{
    Put(target_, "x");
    EXPECT_TRUE(PathExists(folder_.Path()));
    EXPECT_FALSE(FileExists(folder_.Path()));
    // A search by pattern would find a match here, since the folder holds a file.
    EXPECT_FALSE(FileExists(folder_ / L"*"));
    EXPECT_FALSE(CreateFolderPath(target_));
    EXPECT_FALSE(CreateFolderPath(target_ + LR"(\a\b)"));
    EXPECT_FALSE(CreateFolderPath(L"bare"));
    EXPECT_TRUE(ListFolder(L"").empty());
}

TEST_F(Files, ChecksumsCoverTheRangeAskedFor)
{
    Put(target_, "xxabc");
    EXPECT_EQ(GetFileAdler32(target_, 2), 0x024A0126u);
    // The length may run past the end of the file, and adding the offset to it must not wrap
    // around.
    EXPECT_EQ(GetFileAdler32(target_, 2, UINT64_MAX), 0x024A0126u);
    // One byte, "a", gives 0x61 in both halves.
    EXPECT_EQ(GetFileAdler32(target_, 2, 1), 0x00610061u);
    EXPECT_EQ(GetFileAdler32(target_, 5), 0u);
    EXPECT_EQ(GetFileCrc32(target_, 2), 0x352441C2u);
    // Offset 5 is the end and leaves an empty range with checksum 0; offset 6 lies beyond it and
    // fails.
    EXPECT_EQ(GetFileAdler32(target_, 6), std::nullopt);
    EXPECT_EQ(GetFileAdler32(source_), std::nullopt);

    // Two full blocks and one byte, so the sum has to be carried from block to block.
    const std::string content = Noise(2 * kFileBlockSize + 1);
    Put(source_, content);
    EXPECT_EQ(GetFileAdler32(source_), Adler32(AsBytes(content)));
}

TEST_F(Files, AMoveWithoutASourceLeavesTheTargetAlone)
{
    FakeMachine machine;
    for (const OsVersion version : {OsVersion{10, 0}, OsVersion{6, 0}})
    {
        machine.version = version;
        Put(target_, "old");
        // Holds in the second round as well, because the successful move below took the source
        // away.
        EXPECT_EQ(ErrorOf(MoveFileWithRetry(source_, target_)), DWORD{ERROR_FILE_NOT_FOUND});
        EXPECT_EQ(Contents(target_), "old");

        Put(source_, "new");
        EXPECT_EQ(ErrorOf(MoveFileWithRetry(source_, target_)), 0u);
        EXPECT_EQ(ReadTree(folder_.Path()), (Tree{{L"target", "new"}}));
    }
}

TEST_F(Files, AMoveWaitsForAHeldTargetUnlessCancelled)
{
    PutTree(folder_.Path(), {{L"source", "new"}, {L"target", "old"}});
    File held = File::Open(target_, File::Mode::Read);
    const Event cancel;
    cancel.Set();
    // The event is already set, so the move gives up on the held target instead of waiting.
    EXPECT_NE(ErrorOf(MoveFileWithRetry(source_, target_, cancel.Handle())), 0u);

    // A value other than 0, so that the success checked below can only come from the mover.
    DWORD error = ERROR_IO_PENDING;
    Thread mover;
    ASSERT_TRUE(mover.Start([&] { error = ErrorOf(MoveFileWithRetry(source_, target_)); }));
    // Still running after 200 ms, which shows that the mover keeps trying. Closing the handle then
    // lets it succeed.
    EXPECT_FALSE(mover.Wait(200ms));
    held.Close();
    mover.Join();
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(Contents(target_), "new");
}

TEST_F(Files, ReadOnlyTargetsAreOverwrittenAndRemoved)
{
    Put(source_, "new");
    PutReadOnlyTarget();
    EXPECT_TRUE(CopyFileOverwrite(source_, target_));
    EXPECT_EQ(Contents(target_), "new");

    PutReadOnlyTarget();
    EXPECT_TRUE(SafeReplaceFile(target_, AsBytes("newer")));
    EXPECT_EQ(Contents(target_), "newer");

    PutReadOnlyTarget();
    EXPECT_TRUE(RemoveFile(target_));
    // A file that is already gone counts as removed.
    EXPECT_TRUE(RemoveFile(target_));
    EXPECT_EQ(ReadTree(folder_.Path()), (Tree{{L"source", "new"}}));
}

TEST_F(Files, AStagedFileChangesNothingUntilItIsCommitted)
{
    Put(target_, "old");
    {
        StagedFile abandoned(target_);
        StagedFile never_written(target_);
        ASSERT_TRUE(abandoned.Create() && abandoned.Content().Write(AsBytes("half")));
        // Nothing was ever staged under this object, so there is nothing to commit and the old
        // target stays.
        EXPECT_EQ(ErrorOf(never_written.Commit()), DWORD{ERROR_FILE_NOT_FOUND});
    }
    EXPECT_EQ(ReadTree(folder_.Path()), (Tree{{L"target", "old"}}));

    {
        StagedFile staged(target_);
        // The staged file may also be written through its path, without Create, and Commit takes
        // it all the same.
        Put(staged.Path(), "by name");
        EXPECT_TRUE(staged.Commit());
    }
    EXPECT_EQ(ReadTree(folder_.Path()), (Tree{{L"target", "by name"}}));
}

TEST_F(Files, AFailedReplaceLeavesNothingBehind)
{
    // The file inside makes the target a folder, which a file can't replace. The tree then also
    // shows that the staged copy is gone.
    Put(target_ + LR"(\inside)", "kept");
    EXPECT_NE(ErrorOf(SafeReplaceFile(target_, AsBytes("new"))), 0u);
    EXPECT_EQ(ReadTree(folder_.Path()), (Tree{{LR"(target\inside)", "kept"}}));
}

TEST_F(Files, ResourcesAndVersionsAreReadFromAModule)
{
    const std::wstring module = folder_ / L"モジュール \u0E01.exe"; // Not in the ANSI code page.
    ASSERT_TRUE(CopyFileOverwrite(BuildFile(LR"(tests\obstacle.exe)"), module));
    EXPECT_FALSE(ExtractResourceToFile(module, target_, 8));
    // The resource exists, but the destination is a folder.
    EXPECT_FALSE(ExtractResourceToFile(module, folder_.Path(), 7));
    EXPECT_TRUE(ExtractResourceToFile(module, target_, 7));
    EXPECT_EQ(Contents(target_), "payload");

    FileVersionInfo info;
    EXPECT_TRUE(info.Load(module));
    // 40000 is 0x9C40, which a signed 16-bit number would show as negative. The packed form gives
    // 16 bits to each part.
    EXPECT_EQ(info.GetVersionText(), L"10.2.40000.4");
    EXPECT_EQ(GetFileVersionNumber(module), 0x000A'0002'9C40'0004u);
    EXPECT_FALSE(info.Load(target_));
    // A failed Load also clears what the earlier one had read.
    EXPECT_EQ(info.GetVersionText(), L"");
    EXPECT_EQ(GetFileVersionNumber(target_), 0u);
}

} // namespace
} // namespace qel::test
