/*
 * Drives the process-wide log through its file and its in-memory copy. Log adds a time stamp and a
 * line break, while WriteText writes its text as it stands. Since the log is a single shared
 * instance, each test opens it on a file of its own and closes it at the end.
 */
#include "foundation/base/thread.h"
#include "foundation/files/file.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "support/files.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::MatchesRegex;

class RunLog : public testing::Test
{
protected:
    // Runs before `folder_` is destroyed, so the log no longer holds its file open when the folder
    // goes.
    ~RunLog() override { log_.Close(); }

    const TempFolder folder_;
    const std::wstring path_ = folder_ / L"QEL.log";
    CQELLog& log_ = CQELLog::GetInstance();
};

TEST_F(RunLog, WritesStampedUtf8Lines)
{
    EXPECT_EQ(log_.GetPath(), LR"(C:\QEL\QEL.log)");
    log_.Open(path_);
    // Log must keep the last error, so that callers can log first and read the error afterwards.
    SetLastError(ERROR_DISK_FULL);
    // The "%s" inside the argument must come out as it is and not be formatted a second time.
    Log(L"%s %d", L"100%s 가", 7);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
    log_.WriteText(L"bare");
    log_.Close();

    EXPECT_THAT(Contents(path_),
                MatchesRegex("\xEF\xBB\xBF\\[\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\] 100%s \xEA\xB0\x80 7\r\nbare"));
}

TEST_F(RunLog, EachOpenBeginsAnewAndTheSinkOutlivesIt)
{
    BaseLogFile& sink = log_;
    sink.WriteText(L"before");
    // Only a lower-case ".log" counts as the extension, so this file becomes "QEL.LOG.log".
    // OpenDefault then starts the same file anew, which drops "first".
    log_.Open(folder_ / L"QEL.LOG");
    sink.WriteText(L"first");
    log_.OpenDefault();
    sink.WriteText(L"second");
    EXPECT_EQ(log_.GetLogText(), L"second");
    log_.Close();
    sink.WriteText(L"after");

    EXPECT_EQ(log_.GetLogText(), L"");
    EXPECT_EQ(log_.GetPath(), folder_ / L"QEL.LOG.log");
    EXPECT_EQ(ReadTree(folder_.Path()), (Tree{{L"QEL.LOG.log", "\xEF\xBB\xBFsecond"}}));
}

TEST_F(RunLog, KeepsItsBeginningInMemory)
{
    log_.Open(path_);
    for (const wchar_t letter : {L'a', L'b', L'c', L'd'})
        Log(L"%s", std::wstring(5000, letter));

    const std::wstring text = log_.GetLogText();
    // Each text is cut to 4095 letters. With a stamp of 17 characters and a line break, the first
    // two lines take 2 * 4114 = 8228, so the copy ends among the letters of the third.
    EXPECT_EQ(text.size(), 10239u);
    EXPECT_EQ(std::ranges::count(text, L'a'), 4095);
    EXPECT_EQ(text.back(), L'c');
}

TEST_F(RunLog, TriesAgainForAFileThatWasHeld)
{
    File other_launcher = File::Open(path_, File::Mode::Create);
    log_.Open(path_);
    // The file can't be opened yet, so this text is dropped rather than kept for later; the next
    // write tries to open it again.
    log_.WriteText(L"lost");
    other_launcher.Close();
    log_.WriteText(L"kept");
    EXPECT_EQ(log_.GetLogText(), L"kept");
}

TEST_F(RunLog, LinesOfSeveralThreadsStayWhole)
{
    constexpr size_t kLines = 50;
    log_.Open(path_);
    const auto write = [] {
        for (size_t line = 0; line < kLines; ++line)
            Log(L"a whole line");
    };
    Thread threads[4];
    for (Thread& thread : threads)
        ASSERT_TRUE(thread.Start(write));
    for (Thread& thread : threads)
        thread.Join();
    log_.Close();

    const std::string content = Contents(path_);
    // Splitting at "\n" leaves the "\r" on each line and an empty piece at the end, which doesn't
    // count. Two lines run together would lower the count below 4 * 50 = 200.
    const auto is_whole = [](std::string_view line) { return line.ends_with("] a whole line\r"); };
    EXPECT_EQ(std::ranges::count_if(Split(content, '\n'), is_whole), std::ssize(threads) * ptrdiff_t{kLines});
}

} // namespace
} // namespace qel::test
