#include "services/report/log_reporter.h"

#include "foundation/log/log.h"
#include "foundation/log/secrets.h"
#include "foundation/text/encoding.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/error_info.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using namespace testing;

std::vector<std::pair<Step, Stage>> forwarded;

class TickRecorder final : public CompanionLink
{
    bool IsConnected() const override { return true; }

    bool ReportStep() override
    {
        const CQELLogReporter& reporter = CQELLogReporter::GetInstance();
        forwarded.emplace_back(reporter.GetStep(), reporter.GetStage());
        return true;
    }
};

class Reporter : public Test
{
protected:
    Reporter()
    {
        sandbox::PointSettingsHere();
        CQELLog::GetInstance().OpenDefault();
        EXPECT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
        reporter_.SetGameCode(7);
    }

    /// Records a step, and gives its report.
    sandbox::Request Report(Step step, std::optional<Stage> stage = {})
    {
        return Await([&] { reporter_.SetStep(step, stage); });
    }

    sandbox::Request Report(Step step, const Failure& failure)
    {
        return Await([&] { reporter_.SetStep(step, failure); });
    }

    static sandbox::Request Await(const std::function<void()>& set_step)
    {
        const size_t earlier = sandbox::Requests().size();
        set_step();
        EXPECT_TRUE(WaitUntil([&] { return sandbox::Requests().size() > earlier; }));
        return sandbox::Requests().at(earlier);
    }

    static std::wstring LogText() { return CQELLog::GetInstance().GetLogText(); }

    CQELLogReporter& reporter_ = CQELLogReporter::GetInstance();
};

TEST_F(Reporter, OnlyTellsTheCompanionUntilStarted)
{
    EXPECT_FALSE(IsCompanionConnected());
    static TickRecorder recorder;
    SetCompanionLink(&recorder);
    reporter_.SetStepInBackground(Step::PatchBegun);
    reporter_.SetProgress(Stage::Downloading);
    reporter_.SetStep(Step::PatchDone);
    reporter_.SetStep(Step::PatchGameStarted, Stage::None);

    EXPECT_THAT(forwarded,
                ElementsAre(Pair(Step::PatchBegun, Stage::Downloading), Pair(Step::PatchDone, Stage::Downloading),
                            Pair(Step::PatchGameStarted, Stage::None)));
    EXPECT_THAT(sandbox::Requests(), IsEmpty());
}

TEST_F(Reporter, SendsTheRunsIdentityInCookies)
{
    reporter_.Start(L"", L"", L"");
    const sandbox::Request bare = Report(Step::InstallBegun);
    EXPECT_EQ(bare.method + L' ' + bare.target, L"GET /ifc/qel.aspx?gc=7&tp=10");
    EXPECT_EQ(bare.headers.at(L"user-agent"), L"QEL");
    EXPECT_THAT(bare.headers.at(L"cookie"), StartsWith(L"sn=; sd=; m3vt=; st=10000; ec1=0; ec2=0; ec3=0; sec="));
    EXPECT_THAT(LogText(), AllOf(HasSubstr(L"Faild to get HWID from pelu.dll : 126"), HasSubstr(L"Admin : True"),
                                 HasSubstr(L"Resource : 1."), Not(HasSubstr(L"Command Line"))));

    Put(L"C:\\QEL\\pelu.dll", Contents(BuildFile(L"sandbox\\pelu.dll")));
    reporter_.Start(L"a; ec1=5\r\n", L"위치%41", L"99");
    reporter_.SetHandOffValue(L"m");
    reporter_.SetResumeDownMode(0);
    reporter_.SetDownloadStatistics({.start_time = L"2026-07-05 09:03:07", .total_bytes = 1ull << 40});
    const sandbox::Request::Fields cookies = Report(Step::InstallDone, Stage::InstallFinished).cookies;
    EXPECT_THAT(cookies, IsSupersetOf(sandbox::Request::Fields{
                             {L"sn", L"99"},
                             {L"sd", L"a; ec1=5\r\n"},
                             {L"pos", L"위치%41"},
                             {L"m3vt", L"m"},
                             {L"st", L"12000"},
                             {L"ec1", L"0"},
                             {L"dr", L"0"},
                             {L"exe_architecture", sizeof(void*) == 8 ? L"x64" : L"x86"},
                             {L"download_start_time", L"2026-07-05 09:03:07"},
                             {L"download_total_size", L"1099511627776"},
                         }));
    EXPECT_THAT(cookies.at(L"md"), StartsWith(L"SANDBOX-"));
}

TEST_F(Reporter, PostsTheLogWithTheStepThatAFailureEnded)
{
    reporter_.Start(L"", L"", L"");
    reporter_.SetProgress(Stage::Downloading);
    const Failure failure{.what = L"100%s 실패",
                          .detail = 0x2'0000'0001,
                          .result = ErrorResult::ManifestUnavailable,
                          .stage = Stage::Applying,
                          .code = ErrorCode::Patch};

    const sandbox::Request report = Report(Step::PatchFailed, failure);
    EXPECT_EQ(report.method + L' ' + report.version, L"POST HTTP/1.0");
    EXPECT_THAT(report.headers.at(L"cookie"), HasSubstr(L"ec1=-50; ec2=930; ec3=8589934593;"));
    EXPECT_EQ(report.cookies.at(L"st"), L"43000") << "the run's stage, as ever";
    EXPECT_EQ(WideFromBytes(AsBytes(report.body)), LogText());

    // Nothing of it stays: the next step is reported without it, and no other writer's failure can linger.
    const sandbox::Request next = Report(Step::PatchEnded);
    EXPECT_EQ(next.method + L' ' + next.cookies.at(L"ec1") + L' ' + next.cookies.at(L"ec3"), L"GET 0 0");

    // Without a log to send, a failed step sends nothing.
    CQELLog::GetInstance().Close();
    reporter_.SetStep(Step::PatchStartFailed, failure);
    EXPECT_EQ(Report(Step::PatchNotStarted).method, L"GET");
    EXPECT_THAT(sandbox::ReportedSteps(), ElementsAre(24, 23, 63));
}

TEST_F(Reporter, ANotedFailureIsLoggedAndKeepsTheLogButRidesOnNoReport)
{
    reporter_.Start(L"", L"", L"");
    reporter_.NoteFailure(
        {.what = L"100%s 실패", .result = ErrorResult::ManifestUnavailable, .code = ErrorCode::Patch});
    EXPECT_THAT(LogText(), HasSubstr(L"100%s 실패"));
    EXPECT_TRUE(reporter_.HasFailed());
    EXPECT_EQ(Report(Step::PatchEnded).method, L"GET");
}

TEST_F(Reporter, ASilentHostHoldsNoStepAndLaterGetsThemInOrder)
{
    reporter_.Start(L"", L"", L"");
    sandbox::Inject(L"*", L"silence");
    reporter_.SetStepInBackground(Step::PatchBegun, Stage::Starting);
    reporter_.SetStep(Step::PatchJobStarted, Stage::Downloading);
    reporter_.SetStep(Step::PatchDone, Stage::PatchFinished);

    // The steps are over before the first report has even been given up.
    EXPECT_THAT(sandbox::ReportedSteps(), Not(Contains(22)));
    sandbox::ClearFaults();
    ASSERT_TRUE(WaitUntil([] { return sandbox::ReportedSteps().size() == 3; }));
    EXPECT_THAT(sandbox::ReportedSteps(), ElementsAre(20, 21, 22));
    EXPECT_EQ(sandbox::Requests().at(1).cookies.at(L"st"), L"43000");
}

TEST_F(Reporter, CountsSecondsFromTheLastStep)
{
    reporter_.Start(L"", L"", L"");
    const CTickCounter clock;
    ASSERT_TRUE(WaitUntil([&] { return clock.Elapsed() > 2s; }));

    const CTickCounter since_first;
    EXPECT_GE(std::stoi(Report(Step::PatchBegun).cookies.at(L"sec")), 2);
    const int seconds = std::stoi(Report(Step::PatchDone).cookies.at(L"sec"));
    EXPECT_LE(seconds, since_first.Elapsed() / 1s);
}

TEST_F(Reporter, LogsTheCommandLineOfARunThatLacksItsSerial)
{
    reporter_.SetGameCode(0x1'0001);
    reporter_.Start(L"", L"", L"5");
    EXPECT_THAT(LogText(), Not(HasSubstr(L"Command Line")));
    reporter_.Start(L"", L"", L"");
    EXPECT_THAT(LogText(), HasSubstr(L"Command Line : "));
}

TEST(Secrets, AreMaskedInCommandLines)
{
    const std::pair<const wchar_t*, const wchar_t*> kCases[] = {
        {L"a.exe -token:'p a s s' -game:1", L"a.exe -token:'********' -game:1"},
        {L"-m3vt:x -token:1 -registermidtoken:y -token:'open", L"-m3vt:******** -token:******** "
                                                               L"-registermidtoken:******** -token:'********"},
        {L"qel://ZorunComTPAAuth/?token=abc", L"qel://ZorunComTPAAuth/?token=********"},
        {L"-sid:token -token:", L"-sid:token -token:********"},
    };
    for (const auto& [line, masked] : kCases)
        EXPECT_EQ(MaskCommandLine(line), masked);
}

TEST_F(Reporter, DescribesErrorsToThePlayer)
{
    const std::pair<Failure, Text> kCases[] = {
        {{.what = L"NVIDIA PhysX", .code = ErrorCode::Prerequisite}, Text::ErrorPhysX},
        {{.what = L"physx", .code = ErrorCode::Prerequisite}, Text::ErrorInstall},
        {{.result = ErrorResult::PackagePartMissing, .code = ErrorCode::Install}, Text::ErrorPackagePartMissing},
        {{.result = ErrorResult::InstallerEngine, .code = ErrorCode::Install}, Text::ErrorInstall},
        {{.what = L"unused", .result = ErrorResult::UnsupportedArchitecture, .code = ErrorCode::GameStart},
         Text::ErrorUnsupportedArchitecture},
        // A server whose file isn't the listed one, or that hasn't it, against one that can't be reached.
        {{.result = ErrorResult::RemoteFileInvalid, .code = ErrorCode::Download}, Text::ErrorServerFile},
        {{.detail = 404, .result = ErrorResult::RemoteFileInvalid, .code = ErrorCode::Download}, Text::ErrorServerFile},
        {{.result = ErrorResult::WebPage, .code = ErrorCode::Download}, Text::ErrorWebPage},
        {{.result = ErrorResult::WebPage, .code = ErrorCode::Patch}, Text::ErrorWebPage},
        // What no further attempt mends: the publisher's server or release.
        {{.result = ErrorResult::UntoldLength, .code = ErrorCode::Patch}, Text::ErrorUntoldLength},
        {{.result = ErrorResult::BadList, .code = ErrorCode::Patch}, Text::ErrorFaultyRelease},
        {{.result = ErrorResult::Download, .code = ErrorCode::Patch}, Text::ErrorPatch},
        {{.detail = 12029, .result = ErrorResult::RemoteFileInvalid, .code = ErrorCode::Download}, Text::ErrorDownload},
        {{.result = ErrorResult::ChecksumMismatch, .code = ErrorCode::Download}, Text::ErrorDownload},
    };
    for (const auto& [error, text] : kCases)
        EXPECT_EQ(GetErrorMessage(error), LoadString(text)) << ToNumber(text);

    const std::wstring path = L"C:\\" + std::wstring(900, L'a') + L"\\game.exe";
    const std::wstring message = GetErrorMessage({.what = path, .code = ErrorCode::GameStart});
    EXPECT_THAT(message, EndsWith(L"...\\game.exe"));
    EXPECT_EQ(message.substr(message.find(L"C:\\")).size(), 38u);
    EXPECT_THAT(GetErrorMessage({.what = path, .code = ErrorCode::UnstableDisk}), EndsWith(path));

    const Failure error{
        .detail = 112, .result = ErrorResult::NotInstalled, .stage = Stage::Downloading, .code = ErrorCode::DiskFull};
    EXPECT_EQ(GetErrorCodeText(error), L"ERROR CODE = -61 (43914, 112)");
    EXPECT_EQ(GetErrorMessageText(error), LoadString(Text::ErrorDiskFull) + L"\r\n\r\n" + GetErrorCodeText(error));
    EXPECT_EQ(GetErrorPageUrl(error),
              sandbox::Url(L"/QEL/HTML/error_page.html?main_error_code=-61&sub_error_code=914"));
    EXPECT_EQ(GetErrorMessageText({}), L"\r\n\r\nERROR CODE = 0 (0, 0)");
}

} // namespace
} // namespace qel::test
