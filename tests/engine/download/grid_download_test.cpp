#include "engine/download/grid_download.h"

#include "engine/grid/grid_wrapper.h"
#include "engine/grid/stand_ins.h"
#include "engine/patch/patch_fixture.h"
#include "services/companion/companion.h"

namespace qel::test {
namespace {

using testing::EndsWith;

// Atomic because the download sets it from a worker thread in the pause test, while the test's own
// thread polls it. It is null again once the job has ended.
std::atomic<void*> registered_job;

/// Not attached, as a companion app that has gone: the job must be told all the same.
class GridJobRecorder final : public CompanionLink
{
    bool RegisterGridJob(void* job) override
    {
        registered_job = job;
        return false;
    }
};

class GridDownload : public PatchTest
{
protected:
    GridDownload()
    {
        // Static, since the link keeps a plain pointer to the recorder after this fixture is gone.
        static GridJobRecorder recorder;
        SetCompanionLink(&recorder);
        PutTree(temp_ / L"www", tree_);
        // Checksum 0 leaves the content unchecked; RefusesBadNamesAndWrongContent sets another
        // value to get a mismatch.
        for (const auto& [name, content] : tree_)
            files_.push_back({name, 0, content.size()});
    }

    bool Download()
    {
        // Progress and journal start afresh, so byte totals and call counts belong to one run. A
        // cancel is not cleared by this, and the last test of this fixture relies on that.
        Job().ResetProgress();
        library_.ClearJournal();
        return CGridDownload(L"").DownloadFiles(url_, game_, files_, {});
    }

    static Failure Failed(ErrorResult code, int32_t sub_code) { return JobFailed(Stage::Downloading, code, sub_code); }
    // Both halves are needed: the job must be registered before it can be paused, and "c" must
    // have been requested for the stall to be in effect.
    static bool IsStalledAtC() { return registered_job && !FetchedPaths(L"/www/c").empty(); }

    StandIn library_{L"zrDownload.dll"};
    const Tree tree_{{L"a", ""}, {L"b\\1 MiB", Noise(kMiB)}, {L"c", Noise(kMiB + 1)}};
    const std::wstring url_ = sandbox::ServeFolder(L"/www", temp_ / L"www");
    std::vector<FileRecord> files_;
};

TEST_F(GridDownload, FetchesEveryFileWithTheCallsInOrder)
{
    // The download succeeds without this export, so it is optional. GridDown_GetUserData, hidden
    // in EachFailureHasItsCodeAndLeavesNothingRunning, is not.
    library_.Provide("GridDown_GetJobCompleteData");
    // A failure of the peers doesn't end the job: it is logged, and the files still arrive from
    // the server.
    library_.Fail(L"ErrorEvent", GRID_PEERS_FAILED);
    ASSERT_TRUE(Download());

    EXPECT_TRUE(GameIs(tree_));
    // The empty file is added with size -1, not 0. It adds nothing to the total: 0 + 1,048,576 +
    // 1,048,577 = 2,097,153 bytes.
    EXPECT_EQ(library_.Journal(), "GridDown_InitializeEX()\nGridDown_SetConfig(qel_unknown)\nGridDown_CreateJobExV2()\n"
                                  "GridDown_AddFileExV2(-1, 0)\nGridDown_AddFileExV2(1048576, 2)\n"
                                  "GridDown_AddFileExV2(1048577, 1)\nGridDown_StartJob()\nGridDown_DestroyJob()\n"
                                  "GridDown_Finalize()\n");
    EXPECT_EQ(GetJobProgress().total_bytes, 2 * kMiB + 1);
    EXPECT_EQ(GetJobProgress().done_bytes, 2 * kMiB + 1);
    EXPECT_TRUE(log_.Has(L"Grid Download Fail(518) : as asked\nOnly download from the server"));
    EXPECT_EQ(registered_job, nullptr);
}

TEST_F(GridDownload, PatchesAGameFromWholeFilesAndDeltas)
{
    library_.Provide();
    // "c" is in the game already in an older state, and the other file is new. Its name has Korean
    // letters, a space and a percent sign, so it must survive escaping in the URL.
    const Tree wanted{{L"c", Edited(tree_.at(L"c"))}, {L"새 폴더\\100%.txt", "new"}};
    PutTree(game_, tree_);
    sandbox::PublishRelease(L"/game", tree_);
    params_.download_type = DownloadType::Grid;
    params_.game_id = L"sample";

    ASSERT_TRUE(Patch(sandbox::PublishRelease(L"/game", wanted).url));
    EXPECT_EQ(Contents(game_ + L"\\c"), wanted.at(L"c"));
    EXPECT_EQ(Contents(game_ + L"\\새 폴더\\100%.txt"), "new");
    EXPECT_EQ(library_.Calls("SetConfig(qel_sample)"), 1u);
    // One call for each file of the wanted release.
    EXPECT_EQ(library_.Calls("AddFile"), 2u);
}

TEST_F(GridDownload, EachFailureHasItsCodeAndLeavesNothingRunning)
{
    EXPECT_FALSE(PauseGridJob(nullptr));
    // No library is in place yet, which gives sub-code 0. A library that lacks a required export
    // gives 1.
    EXPECT_FALSE(Download());
    EXPECT_EQ(GetJobLastError(), Failed(ErrorResult::GridInitialize, 0));
    library_.Provide("GridDown_GetUserData");
    EXPECT_FALSE(Download());
    EXPECT_EQ(GetJobLastError(), Failed(ErrorResult::GridInitialize, 1));

    library_.Provide();
    // The last column counts the DestroyJob calls: 0 where the run fails before a job exists, 1
    // from AddFile on. Finalize is expected once in each row, even when InitializeEX itself fails.
    // Some sub-codes are the library's value passed on, such as 7 from AddFile; others are
    // translated, as 513 is to ERROR_DISK_FULL.
    const std::tuple<const wchar_t*, int, ErrorResult, int32_t, size_t> faults[] = {
        {L"GridDown_InitializeEX", 517, ErrorResult::GridInitialize, 2, 0},
        {L"EngineEvent", 0x20F, ErrorResult::GridInitialize, 0x20F, 0},
        {L"GridDown_SetConfig", 1, ErrorResult::GridConfigure, 0, 0},
        {L"GridDown_CreateJobExV2", 517, ErrorResult::GridCreateJob, 0, 0},
        {L"GridDown_AddFileExV2", 7, ErrorResult::GridAddFile, 7, 1},
        {L"GridDown_StartJob", 8, ErrorResult::GridStartJob, 8, 1},
        {L"ErrorEvent", 520, ErrorResult::GridFailed, 520, 1},
        {L"ErrorEvent", 513, ErrorResult::GridFailed, ERROR_DISK_FULL, 1},
    };
    for (const auto& [name, value, code, sub_code, jobs] : faults)
    {
        SCOPED_TRACE(ToUtf8String(name));
        // Replaces the fault of the row before, so one fault at a time is in force.
        library_.Fail(name, value);
        EXPECT_FALSE(Download());
        EXPECT_EQ(GetJobLastError(), Failed(code, sub_code));
        EXPECT_EQ(library_.Calls("DestroyJob"), jobs);
        EXPECT_EQ(library_.Calls("Finalize"), 1u);
    }
}

TEST_F(GridDownload, RefusesBadNamesAndWrongContent)
{
    library_.Provide();
    // The first name climbs out of the folder. The second has a Thai letter, which the Korean code
    // page can't express. The third is fetched, but its content doesn't have the listed checksum.
    const std::pair<FileRecord, ErrorResult> cases[] = {
        {{L"..\\outside"}, ErrorResult::BadList},
        {{L"\u0E01\\thai"}, ErrorResult::GridAddFile},
        {{L"c", 12345}, ErrorResult::ChecksumMismatch},
    };
    for (const auto& [file, code] : cases)
    {
        files_ = {file};
        EXPECT_FALSE(Download());
        EXPECT_EQ(GetJobLastError().result, code);
        // Holds for the mismatch too, so a file with the wrong content doesn't stay behind.
        EXPECT_TRUE(GameIs({}));
    }
}

TEST_F(GridDownload, OutlastsAShortLossOfTheNetworkButNotALongOne)
{
    library_.Provide();
    // Two cuts after 10 bytes each are outlasted. Without a "times" limit, as below, the cuts go
    // on until the job gives up with GRID_NETWORK_LOST.
    sandbox::Inject(L"/www/c", L"cut", {{L"after", 10}, {L"times", 2}});
    EXPECT_TRUE(Download());
    EXPECT_TRUE(log_.Has(L"(515) : Network recovery waiting") && log_.Has(L"(516) : Network recovered"));

    sandbox::Inject(L"/www/c", L"cut", {{L"after", 10}});
    EXPECT_FALSE(Download());
    EXPECT_EQ(GetJobLastError(), Failed(ErrorResult::GridFailed, GRID_NETWORK_LOST));
}

TEST_F(GridDownload, GoesOnAfterAPause)
{
    library_.Provide();
    // Stalls one request only, so the request made after the resume can finish.
    sandbox::Inject(L"/www/c", L"stall", {{L"after", 10}, {L"times", 1}});
    Thread worker;
    ASSERT_TRUE(worker.Start([&] { EXPECT_TRUE(Download()); }));
    ASSERT_TRUE(WaitUntil(IsStalledAtC));
    // Called from the test's thread while the worker is still inside Download.
    EXPECT_TRUE(PauseGridJob(registered_job) && ResumeGridJob(registered_job));
    worker.Join();
    EXPECT_TRUE(GameIs(tree_));
}

TEST_F(GridDownload, ACancelEndsAPausedJobAndDestroysOneThatHasNotStarted)
{
    library_.Provide();
    sandbox::Inject(L"/www/c", L"stall", {{L"after", 10}});
    // The condition has a side effect: once "c" has stalled, it pauses the job. The cancel follows
    // only when that pause has succeeded, so it meets a paused job.
    EXPECT_FALSE(CancelWhen([] { return IsStalledAtC() && PauseGridJob(registered_job); }, [&] { return Download(); }));
    EXPECT_EQ(GetJobLastError().result, ErrorResult::None);
    EXPECT_THAT(library_.Journal(), EndsWith("StopJob()\nGridDown_DestroyJob()\nGridDown_Finalize()\n"));

    // The job is still cancelled from the run above. This time the library creates a job and
    // destroys it at once, with no file added and no start in between.
    EXPECT_FALSE(Download());
    EXPECT_THAT(library_.Journal(), EndsWith("CreateJobExV2()\nGridDown_DestroyJob()\nGridDown_Finalize()\n"));
}

class GridV5Install : public InstallTest
{
protected:
    GridV5Install()
    {
        PutTree(www_ + L"\\gamedata", tree_);
        Put(www_ + L"\\list.vlm", ListOf(tree_));
        params_.install_type = InstallType::GridDownload;
        params_.download_locations = url_ + L"/list.vlm";
    }

    // Clears the journal first, so `finalized` counts this run alone. It is 0 where the library
    // could not be used at all and there was nothing to finalize.
    void ExpectFailure(ErrorResult code, int32_t sub_code, size_t finalized = 1)
    {
        library_.ClearJournal();
        EXPECT_FALSE(RunJob());
        EXPECT_EQ(GetJobLastError().result, code);
        EXPECT_EQ(static_cast<int32_t>(GetJobLastError().detail), sub_code);
        EXPECT_EQ(library_.Calls("Finalize"), finalized);
    }

    StandIn library_{L"zrDownloadV5u.dll"};
};

TEST_F(GridV5Install, ReplacesTheFolderWithTheListedFiles)
{
    library_.Provide();
    Put(folder_ + L"\\stale", "old");
    ASSERT_TRUE(RunJob());
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(library_.Calls("WPLM_Job_Create(qel_v5_unknown)"), 1u);
    // The integrity check is the last step before the job is torn down.
    EXPECT_THAT(library_.Journal(), EndsWith("Integrity_Start()\nWPLM_Job_Destroy()\nWPLM_System_Finalize()\n"));
    EXPECT_EQ(GetJobProgress().done_bytes, 2'970'011u);
    EXPECT_EQ(GetJobProgress().total_bytes, 2'970'011u);
}

TEST_F(GridV5Install, EachFailingCallHasItsCode)
{
    using enum ErrorResult;
    ExpectFailure(GridV5Unavailable, 0, 0);
    library_.Provide("WPLM_Job_Download_Resume");
    ExpectFailure(GridV5Unavailable, 0, 0);

    library_.Provide();
    // Each call returns 42, which must come back unchanged as the detail; only the result differs
    // with the stage that failed.
    const std::pair<std::wstring, ErrorResult> faults[] = {
        {L"System_Initialize", GridV5Unavailable},
        {L"System_StartUp_Callback", GridV5Unavailable},
        {L"System_SetGridUpload", GridV5Unavailable},
        {L"Job_Create", GridV5Unavailable},
        {L"Job_Download_Create", GridV5CreateJob},
        {L"Job_Download_Option_SetResume", GridV5Option},
        {L"Job_Download_Option_SetDownloadType", GridV5Option},
        {L"Job_Download_Option_SetUploadedIndividualFile", GridV5Option},
        {L"Job_SetAllFileEnable", GridV5Option},
        {L"Job_Download_Start", GridV5Start},
        {L"Job_Integrity_Create", GridV5CreateJob},
        {L"Job_Integrity_Start", GridV5Start},
    };
    for (const auto& [name, code] : faults)
    {
        SCOPED_TRACE(ToUtf8String(name));
        library_.Fail(L"WPLM_" + name, 42);
        ExpectFailure(code, 42);
    }

    // Unlike 42, the value 257 from the same call ends the job without recording an error.
    library_.Fail(L"WPLM_System_Initialize", 257);
    ExpectFailure(None, 0);
    // Too little disk space is found before the download starts, and is reported as the system's
    // own error instead of 775.
    library_.Fail(L"WPLM_Job_CheckDiskFreeSize", 775);
    ExpectFailure(GridV5Option, ERROR_DISK_FULL);
    EXPECT_EQ(library_.Calls("Download_Start"), 0u);
}

TEST_F(GridV5Install, BadFilesFoldersAndListsFail)
{
    library_.Provide();
    // The list was written in the constructor with the hash of the good bytes, so the file now
    // fails its check. The faults of this test pile up, and each new one strikes at an earlier
    // stage than the last: check, download, start, list.
    FlipByte(www_ + L"\\gamedata\\Game.exe", 0);
    ExpectFailure(ErrorResult::GridV5Failed, 603);

    sandbox::Inject(L"*.map", L"status", {{L"status", 404}});
    ExpectFailure(ErrorResult::GridV5Failed, 602);
    EXPECT_THAT(LogText(), testing::HasSubstr(L"(Error : 602) - data\\지도\\첫 번째.map"));

    params_.install_folder = temp_ / L"\u0E01";
    ExpectFailure(ErrorResult::GridV5Start, ERROR_NO_UNICODE_TRANSLATION);

    params_.download_locations += L".gone";
    ExpectFailure(ErrorResult::GridV5Unavailable, 601);
}

TEST_F(GridV5Install, ACancelEndsAStalledAndPausedDownload)
{
    library_.Provide();
    sandbox::Inject(L"*.pak", L"stall", {{L"after", 10}});
    Thread worker;
    // A cancel of this engine leaves GridV5Failed with detail 0, and the stage tells it from a
    // real failure.
    ASSERT_TRUE(worker.Start([&] { ExpectFailure(ErrorResult::GridV5Failed, 0); }));
    // Without this wait the pause could come before there is a download to pause.
    EXPECT_TRUE(WaitUntil([] { return !FetchedPaths(L"*.pak").empty(); }));
    EXPECT_TRUE(PauseJob() && CancelJob());
    worker.Join();
    EXPECT_EQ(GetJobProgress().stage, Stage::Cancelled);
    EXPECT_EQ(library_.Calls("Task_Stop"), 1u);
}

} // namespace
} // namespace qel::test
