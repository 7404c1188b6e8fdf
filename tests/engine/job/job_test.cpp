#include "engine/job/connections.h"
#include "engine/job/job_fixture.h"
#include "engine/lists/file_list.h"
#include "foundation/base/enums.h"
#include "support/fake_machine.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(ReportedErrorCode, TellsThePlayerMostAndElseTheJobsOwnCode)
{
    const struct
    {
        Stage stage;
        ErrorResult result;
        uint64_t sub_code;
        bool is_local;
        ErrorCode expected;
    } cases[] = {
        {Stage::Applying, ErrorResult::WriteFile, ERROR_DISK_FULL, false, ErrorCode::DiskFull},
        {Stage::Downloading, ErrorResult::WriteFile, ENOSPC, false, ErrorCode::DiskFull},
        {Stage::Applying, ErrorResult::NotInstalled, 0, false, ErrorCode::InstallIncomplete},
        {Stage::RegisteringUninstaller, ErrorResult::RegisterUninstaller, 5, false, ErrorCode::UninstallEntry},
        {Stage::Downloading, ErrorResult::ChecksumMismatch, 0, true, ErrorCode::DamagedPackage},
        {Stage::Downloading, ErrorResult::ChecksumMismatch, 0, false, ErrorCode::Download},
        {Stage::InstallingPrerequisites, ErrorResult::StartProgram, 2, false, ErrorCode::Prerequisite},
        {Stage::Applying, ErrorResult::WriteFile, 5, false, ErrorCode::Patch},
    };
    for (const auto& [stage, result, sub_code, is_local, expected] : cases)
    {
        const Failure failure{.what = L"part", .detail = sub_code, .result = result, .stage = stage};
        const Failure told = AsReported(failure, ErrorCode::Patch, is_local);
        EXPECT_EQ(told.code, expected) << ToNumber(result);

        // The codes that name the trouble themselves go without the numbers; only a prerequisite keeps its name.
        const bool keeps_details = TakesDetails(expected);
        EXPECT_EQ(told.result, keeps_details ? result : ErrorResult::None) << ToNumber(result);
        EXPECT_EQ(told.detail, keeps_details ? sub_code : 0) << ToNumber(result);
        EXPECT_EQ(told.what, expected == ErrorCode::Prerequisite ? L"part" : L"") << ToNumber(result);
        EXPECT_EQ(told.stage, stage);
    }
    EXPECT_EQ(JobFailed(Stage::Installing, ErrorResult::ExtractZip, -103).detail, 0xFFFFFF99u)
        << "a job's sub-code goes on as the 32 bits that the engine recorded";
}

TEST(Permille, FollowsEachStageOfAPatch)
{
    const std::pair<JobProgress, uint32_t> cases[] = {
        {{Stage::CheckingFiles, 1000, 500}, 200}, {{Stage::CheckingFiles, 1000, 500, true}, 0},
        {{Stage::Downloading, 1000, 500}, 600},   {{Stage::Verifying, 1000, 500, true}, 350},
        {{Stage::Downloading, 10, 99}, 800},      {{Stage::Downloading, 1ULL << 62, 1ULL << 61}, 600},
        {{Stage::Applying, 0, 0}, 800},           {{Stage::Applying, 0, 0, true}, 700},
        {{Stage::PatchFinished}, 1000},           {{Stage::PatchFailed, 10, 10}, 0},
    };
    for (const auto& [progress, permille] : cases)
        EXPECT_EQ(GetPatchProgressPermille(progress), permille);
}

TEST(Permille, FollowsEachStageOfAnInstall)
{
    EXPECT_EQ(GetInstallProgressPermille({Stage::Downloading, 10, 5}, InstallScale::ByStage), 350u);
    EXPECT_EQ(GetInstallProgressPermille({Stage::Installing}, InstallScale::ByStage, kAlmostFullPermille), 700u);
    EXPECT_EQ(GetInstallProgressPermille({Stage::Installing, 2, 1}, InstallScale::ByStage, kAlmostFullPermille), 845u);
    EXPECT_EQ(GetInstallProgressPermille({Stage::InstallFinished}, InstallScale::ByStage, kAlmostFullPermille), 990u);
    EXPECT_EQ(GetInstallProgressPermille({Stage::Starting, 4, 1}, InstallScale::ByStage), 0u);
    EXPECT_EQ(GetInstallProgressPermille({Stage::Starting, 4, 1}, InstallScale::WholeRange), 250u);
}

TEST(JobFacades, ActOnlyOnTheOneActiveJob)
{
    EXPECT_FALSE(CancelJob());
    EXPECT_TRUE(IsJobCancelled());
    EXPECT_FALSE(GetActiveJobLastError());
    EXPECT_FALSE(TakeJob(JobKind{3}));

    const JobLease install = TakeJob(JobKind::Install);
    ASSERT_TRUE(install);
    EXPECT_FALSE(TakeJob(JobKind::Patch));
    EXPECT_FALSE(IsJobCancelled());
    EXPECT_FALSE(PatchFolderFromUrl(sandbox::Url(L"/game"), L"C:\\Game"));
    EXPECT_THAT(sandbox::Requests(), IsEmpty());
    EXPECT_TRUE(CancelJob());
    EXPECT_TRUE(IsJobCancelled());
}

TEST(JobLease, TheEngineIsFreeOnceItsHolderLetsGoAndOnlyThen)
{
    JobLease outer;
    {
        JobLease patch = TakeJob(JobKind::Patch);
        ASSERT_TRUE(patch);
        {
            const JobLease refused = TakeJob(JobKind::Install);
            EXPECT_FALSE(refused);
        }
        EXPECT_EQ(GetActiveJobKind(), JobKind::Patch) << "a refused take must not free another's job";

        outer = std::move(patch);
    }
    EXPECT_EQ(GetActiveJobKind(), JobKind::Patch) << "a moved-from lease frees nothing";

    outer = TakeJob(JobKind::Install);
    EXPECT_FALSE(outer) << "the engine was still ours when the new take was made";
    EXPECT_EQ(GetActiveJobKind(), JobKind::None) << "assigning over a lease lets the old one go";

    const auto run = [](bool fails) {
        const JobLease job = TakeJob(JobKind::Install);
        if (fails)
            throw std::runtime_error("failed");
        return static_cast<bool>(job);
    };
    EXPECT_TRUE(run(false));
    EXPECT_THROW(run(true), std::runtime_error);
    EXPECT_EQ(GetActiveJobKind(), JobKind::None);
    EXPECT_TRUE(TakeJob(JobKind::Patch));
}

TEST_F(JobTest, ANewJobInheritsNothingFromTheLast)
{
    Job().SetStageAndReset(Stage::FileListDownloaded, 10);
    Job().SetRetrying();
    Job().SetError(ErrorResult::Download, 5);
    EXPECT_EQ(GetActiveJobLastError(), JobFailed(Stage::FileListDownloaded, ErrorResult::Download, 5));
    EXPECT_EQ(GetJobStatusLine(), L"ErrCode : 33000 - 917 - 5");
    CancelJob();
    job_.Release();

    const JobLease next = TakeJob(JobKind::Patch);
    ASSERT_TRUE(next);
    const JobProgress progress = GetJobProgress();
    EXPECT_EQ(progress.stage, Stage::None);
    EXPECT_EQ(progress.total_bytes, 0u);
    EXPECT_FALSE(progress.retrying);
    EXPECT_EQ(GetJobLastError(), Failure{});
    EXPECT_FALSE(Job().Transfer().IsCancelled());
}

TEST_F(JobTest, TheDoneCounterStopsAtZero)
{
    Job().AddDoneBytes(5);
    Job().SubtractDoneBytes(6);
    EXPECT_EQ(Job().GetDoneBytes(), 0u);
}

TEST_F(JobTest, APauseHoldsWorkersUntilAResumeOrACancel)
{
    for (const auto release : {ResumeJob, CancelJob})
    {
        bool went_on = false;
        Thread worker;
        PauseJob();
        ASSERT_TRUE(worker.Start([&] { went_on = Job().ShouldContinue(); }));
        EXPECT_FALSE(worker.Wait(200ms));
        EXPECT_FALSE(IsJobCancelled());

        release();
        worker.Join();
        EXPECT_EQ(went_on, release == ResumeJob);
    }

    PauseJob();
    ResumeJob();
    EXPECT_FALSE(Job().Wait(kForever));
}

TEST_F(JobTest, DumpsTheHeadOfAFileReadably)
{
    Put(temp_ / L"bad.cab", std::string("A\0\xFF%", 4) + std::string(300, 'x'));
    Job().LogFileDump(temp_ / L"bad.cab");
    EXPECT_TRUE(log_.Has(L"File Size : 304\nFile Contents :\nA _FF_" + std::wstring(252, L'x') + L"\n"));
}

TEST(ProgressInfo, ReportsAnEngineStatusWhoseTextsLackTerminators)
{
    EngineStatus status{.start_time = {2026, 7, 0, 5, 9, 3, 7}, .total_bytes = 12, .server_ip = L"10.0.0.1"};
    std::ranges::fill(status.client_ip, L'1');

    const ProgressReport report = ProgressInfo(status).MakeReport();
    EXPECT_EQ(report.start_time, L"2026-07-05 09:03:07");
    EXPECT_EQ(report.total_bytes, 12u);
    EXPECT_EQ(report.client_ip, std::wstring(16, L'1'));
    EXPECT_EQ(report.server_ip, L"10.0.0.1");
    EXPECT_EQ(GetAdapterType(L"203.0.113.9"), AdapterType::Unknown);
}

TEST(ConnectionInfo, NamesAddressPortAndState)
{
    EXPECT_EQ((ConnectionInfo{0x077100CB, 80, 5}.Text()), L"203.0.113.7:80 ESTABLISHED");
    EXPECT_EQ((ConnectionInfo{0x077100CB, 80, 13}.Text()), L"203.0.113.7:80 UNDEFINED");
}

TEST(PatchSizeAccount, AsksEachDriveForItsShare)
{
    constexpr uint64_t kUnit = kMiB; // a multiple of any cluster size
    FakeMachine machine;
    machine.free_space = 100;

    const auto shortages = [&](DownloadType type, const std::wstring& download_folder) {
        PatchSizeAccount account(type);
        account.AddFile(1 * kUnit, {.size = 3 * kUnit, .packed_size = 16 * kUnit, .kind = PatchKind::WholeFile});
        account.AddFile(
            9 * kUnit, {.size = 4 * kUnit, .deltas = {{1, 8 * kUnit - 1}}, .kind = PatchKind::Delta, .delta_index = 1});
        EXPECT_FALSE(account.CheckDiskSpace(download_folder, L"C:\\Game"));
        return account.GetSizeList();
    };

    EXPECT_THAT(shortages(DownloadType::Server, L"c:\\Down"), ElementsAre(SizeShortage{L'c', 14 * kUnit - 100}));
    EXPECT_THAT(shortages(DownloadType::Grid, L"D:\\Down"),
                ElementsAre(SizeShortage{L'D', 24 * kUnit - 100}, SizeShortage{L'C', 6 * kUnit - 100}));
}

} // namespace
} // namespace qel::test
