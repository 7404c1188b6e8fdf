/*
 * Tests the plain HTTP download of one file of 1 MiB against the sandbox server: resuming,
 * checking, retrying, falling back to WinHTTP and cancelling. Most tests put some state of the
 * target file on disk or inject a server fault, run Download, and then compare the file, the
 * requests the server saw and the job's last error.
 */
#include "engine/download/download.h"
#include "engine/download/download_strategy.h"
#include "engine/download/winhttp_strategy.h"
#include "engine/job/job_fixture.h"
#include "foundation/files/file_system.h"
#include "foundation/net/http_client.h"
#include "foundation/text/display.h"

namespace qel::test {
namespace {

using sandbox::Inject;
using testing::IsEmpty;
using testing::SizeIs;

class ServerDownload : public JobTest
{
protected:
    ServerDownload() { sandbox::Serve(L"/files/sub/a b.cab", content_); }

    bool Download(const DownloadOptions& options = {})
    {
        // The job's counter is cleared for each run, so it can be compared with the size of the
        // one file.
        Job().SetDoneBytes(0);
        return download_->DownloadFiles(sandbox::Url(L"/files"), temp_.Path(), {record_}, options);
    }

    // Empty when the last request asked for the whole file.
    static std::wstring LastRange() { return sandbox::Requests().back().headers[L"range"]; }

    const std::string content_ = Noise(kMiB);
    const std::wstring target_ = temp_ / L"sub\\a b.cab";
    FileRecord record_{L"sub\\a b.cab", Adler32(AsBytes(content_)), content_.size()};
    const std::unique_ptr<CQELDownload> download_ = CQELDownload::Create(JobKind::Install, {});
};

TEST(UrlEscape, KeepsOnlyPlainCharactersAndWritesAnsiBytes)
{
    // Letters, digits, "_" and "." stay as they are, and a backslash becomes a slash. The Korean
    // letter becomes its two bytes in the ANSI code page, C7 D1, not its three UTF-8 bytes.
    EXPECT_EQ(UrlEscape(L"a_1\\b-c ~%.\uD55C"), L"a_1/b%2Dc%20%7E%25.%C7%D1");
}

TEST_F(ServerDownload, ResumesAllButTheEndOfAPartialFile)
{
    // The last 128 KiB (131,072 bytes) of a partial file are fetched again. So 131,072 bytes leave
    // nothing to resume, 131,073 resume at 1, and 500,000 at 368,928, which also replaces the
    // 100,000 spoilt bytes at the end. A file that is too long, or has the full size but other
    // content, ends in a fetch of the whole.
    const std::pair<std::string, std::wstring> cases[] = {
        {content_.substr(0, 128 * kKiB), L""},
        {content_.substr(0, 128 * kKiB + 1), L"bytes=1-"},
        {content_.substr(0, 400'000) + std::string(100'000, '?'), L"bytes=368928-"},
        {content_ + "too long", L""},
        {Noise(content_.size(), 2), L""},
    };
    for (const auto& [partial, range] : cases)
    {
        Put(target_, partial);
        ASSERT_TRUE(Download());
        EXPECT_EQ(LastRange(), range);
        EXPECT_TRUE(Contents(target_) == content_);
    }
    EXPECT_EQ(Job().GetDoneBytes(), content_.size());
    EXPECT_EQ(download_->GetProgressInfo().total_bytes, content_.size());
    EXPECT_TRUE(log_.Has(L"Download Success : " + target_));
    EXPECT_FALSE(log_.Has(L"WinHTTP"));
}

TEST_F(ServerDownload, ASpoiltPartialFileIsFetchedAgainFromScratch)
{
    // The spoilt bytes reach further back than the part that a resume replaces, so the checksum
    // fails after resuming. The whole file then comes through the WinHTTP client, as the user
    // agent shows.
    Put(target_, Noise(500'000, 2));
    ASSERT_TRUE(Download());
    EXPECT_TRUE(Contents(target_) == content_);
    EXPECT_TRUE(log_.Has(L"File CRC Mismatch at DownloadFiles (" + target_ + L" with Resume Mode)"));
    EXPECT_EQ(sandbox::Requests().back().headers[L"user-agent"], L"ZorunWinHTTPClient");
    // The bytes of the failed attempt are not counted on top.
    EXPECT_EQ(Job().GetDoneBytes(), content_.size());
}

TEST_F(ServerDownload, KeepsAFileThatItsChecksumOrTheServersTimeVouchesFor)
{
    Put(target_, content_);
    ASSERT_TRUE(Download());
    EXPECT_THAT(FetchedPaths(L"*"), IsEmpty());

    // Without a checksum the file's time decides. It differs at first, so the file is fetched and
    // takes the server's time.
    record_.checksum = 0;
    sandbox::SetLastModified(L"/files/sub/a b.cab", 1'700'000'000);
    ASSERT_TRUE(Download({.check_local_files = true}));
    EXPECT_TRUE(log_.Has(L"file time mismatch"));

    // The times agree now. Had the file been fetched again, its content would be corrupt.
    Inject(L"*", L"corrupt");
    ASSERT_TRUE(Download({.check_local_files = true}));
    EXPECT_TRUE(Contents(target_) == content_);
    EXPECT_EQ(Job().GetDoneBytes(), content_.size());
}

TEST_F(ServerDownload, TheServerMustHaveTheFileAtTheListedSize)
{
    // One byte more than the server has.
    record_.size += 1;
    EXPECT_FALSE(Download());
    EXPECT_EQ(GetJobLastError().result, ErrorResult::RemoteFileInvalid);
    EXPECT_EQ(static_cast<int32_t>(GetJobLastError().detail), 0);
    EXPECT_EQ(download_->GetProgressInfo().end_state, DownloadEndState::Failed);

    // Any length will do, but not an error page.
    record_.size = kAnySize;
    record_.checksum = 0;
    // A single error hits the request that looks the file up. Two errors limited to GET let that
    // request pass and hit both attempts at the content.
    Inject(L"*", L"status", {{L"times", 1}});
    EXPECT_FALSE(Download());
    Inject(L"*", L"status", {{L"times", 2}, {L"method", L"GET"}});
    EXPECT_FALSE(Download());
    EXPECT_FALSE(Exists(target_));

    EXPECT_TRUE(Download());
    EXPECT_TRUE(Contents(target_) == content_);
}

TEST_F(ServerDownload, ARequestThatTimesOutGetsFiveAttempts)
{
    // Nine silences are five for this run and four for the last one, which succeeds on its fifth
    // attempt.
    Inject(L"*", L"silence", {{L"times", 9}});
    EXPECT_FALSE(Download({.timeout = 500ms}));
    EXPECT_THAT(sandbox::Requests(), SizeIs(5));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::RemoteFileInvalid);
    EXPECT_EQ(static_cast<int32_t>(GetJobLastError().detail), static_cast<int32_t>(CHTTPClient::kErrorTimeout));
    EXPECT_TRUE(Download({.timeout = 500ms}));
}

TEST_F(ServerDownload, ACancelDeletesThePartialFileAndStartsNoFallback)
{
    // Limited to GET so that the lookup passes. The timeout of an hour leaves the cancel as the
    // one thing that can end the stall.
    Inject(L"*", L"stall", {{L"after", 600'000}, {L"method", L"GET"}});
    EXPECT_FALSE(CancelWhen([] { return Job().GetDoneBytes() != 0; }, [&] { return Download({.timeout = 1h}); }));
    EXPECT_FALSE(Exists(target_));
    EXPECT_THAT(FetchedPaths(L"*"), SizeIs(1));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::None);
}

TEST_F(ServerDownload, TheFallbackNamesAFileThatCantBeWrittenAsTheCause)
{
    Put(target_, "");
    // A handle opened for reading makes the write fail while the server's answer is good.
    File read_only = File::Open(target_, File::Mode::Read);
    DownloadPosition position;
    EXPECT_FALSE(CWinHTTPStrategy(sandbox::Url(L"/files"))
                     .DownloadFile(read_only, UrlEscape(record_.name), {record_.size, record_.checksum}, position));
    const Failure failure = GetJobLastError();
    EXPECT_EQ(failure.result, ErrorResult::WriteFile);

    // Not the status of the server, which answered well.
    const std::wstring log = log_.Text();
    // Compares from the last "Error - " to the end of the log, so no later line may follow it.
    EXPECT_EQ(log.substr(log.rfind(L"Error - ")),
              Format(L"Error - DownloadUsingWinHTTP Fail (%d) - %s\n", static_cast<int32_t>(failure.detail),
                     GetSystemErrorText(static_cast<uint32_t>(failure.detail))));
}

TEST_F(ServerDownload, RefusesANameThatLeavesTheFolder)
{
    // On the server this path leads back to the very file that exists, so the refusal is due to
    // the name alone, and comes before any request.
    record_.name = L"..\\files\\sub\\a b.cab";
    EXPECT_FALSE(Download());
    EXPECT_EQ(GetJobLastError().result, ErrorResult::BadList);
    EXPECT_THAT(sandbox::Requests(), IsEmpty());
}

} // namespace
} // namespace qel::test
