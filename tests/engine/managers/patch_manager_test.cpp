/*
 * Patches a small game folder from a sandboxed release and checks how PatchManager reports the end
 * and when it gives the engine back. A run claims the engine with Take, begins with Start, and is
 * polled until its worker has gone. The engine stays claimed until the manager is destroyed, so
 * the tests put managers in inner scopes and look at the active job on both sides of the brace.
 */
#include "engine/facade/job_facades.h"
#include "engine/managers/patch_manager.h"
#include "foundation/base/bytes.h"
#include "services/report/log_reporter.h"
#include "support/files.h"
#include "support/release.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using sandbox::Inject;

/// A game's folder with a release to patch it to, and no job on the engine.
class PatchManagerTest : public testing::Test
{
protected:
    PatchManagerTest()
    {
        sandbox::PointSettingsHere();
        PutTree(game_, old_);
        sandbox::PublishRelease(L"/game", old_);
        params_.game_code = 4660;
        params_.install_folder = game_;
        params_.download_locations = sandbox::PublishRelease(L"/game", wanted_).url;
        params_.registry_root_key = L"HKCU\\SOFTWARE\\Zorun\\Sample";
    }

    /// Runs the patch until its worker has gone, as the window does, and gives how it ended.
    static Outcome RunToTheEnd(PatchManager& manager)
    {
        // Take has to come before Start. A refusal by either is returned as the outcome, so
        // callers check it like a patch that failed later.
        if (const Result<> started = manager.Take(); !started)
            return started.Why();
        if (const Result<> started = manager.Start(); !started)
            return started.Why();
        EXPECT_TRUE(WaitUntil([&] { return !manager.IsRunning(); }));
        // Called only once the worker has gone, so it cuts nothing short; the outcome is read
        // after it.
        manager.Stop();
        return manager.GetOutcome();
    }

    TempFolder temp_;
    const std::wstring game_ = temp_ / L"game";
    const Tree old_{{L"a.bin", Noise(kMiB, 1)}, {L"b.bin", "kept"}};
    // Only a.bin changes, and it keeps its size of one kMiB, so its content alone shows whether
    // the patch was applied.
    const Tree wanted_{{L"a.bin", Noise(kMiB, 2)}, {L"b.bin", "kept"}};
    PatchParams params_;
};

TEST_F(PatchManagerTest, TellsHowThePatchEndedAndGivesTheEngineBack)
{
    // A portal's page in place of a file is a download failure, told with its numbers.
    Inject(L"*.zrgz", L"status", {{L"status", 200}});
    {
        PatchManager manager(params_);
        const Outcome failed = RunToTheEnd(manager);
        ASSERT_TRUE(failed.IsFailed());
        EXPECT_EQ(failed.Why().code, ErrorCode::Download);
        EXPECT_EQ(failed.Why().result, ErrorResult::WebPage);
        EXPECT_EQ(failed.Why().stage, Stage::Downloading);
        EXPECT_EQ(manager.LastError().result, ErrorResult::WebPage);
    }
    // The next patch fetches the same files and would meet the same page. The failed manager's
    // scope has closed as well, which frees the engine for it.
    sandbox::ClearFaults();

    {
        PatchManager manager(params_);
        EXPECT_TRUE(RunToTheEnd(manager).IsDone());
        EXPECT_EQ(GetActiveJobKind(), JobKind::Patch) << "the window still reads the job's last word";
    }
    EXPECT_EQ(GetActiveJobKind(), JobKind::None);
    EXPECT_TRUE(Contents(game_ + L"\\a.bin") == wanted_.at(L"a.bin"));
}

TEST_F(PatchManagerTest, ARefusedPatchStartsNothingAndLeavesAnotherJobAlone)
{
    {
        const JobLease install = TakeJob(JobKind::Install);
        // The inner scope destroys the refused manager while the install's lease is still held, so
        // the checks after it see what its destructor did to a job that isn't its own.
        ASSERT_TRUE(install);
        {
            PatchManager busy(params_);
            const Outcome refused = RunToTheEnd(busy);
            ASSERT_TRUE(refused.IsFailed());
            EXPECT_EQ(refused.Why().code, ErrorCode::Patch);
            EXPECT_EQ(refused.Why().result, ErrorResult::JobNotStarted);
            EXPECT_EQ(refused.Why().stage, CQELLogReporter::GetInstance().GetStage());
        }
        EXPECT_EQ(GetActiveJobKind(), JobKind::Install) << "a manager that never had the engine frees nothing";
        EXPECT_FALSE(IsJobCancelled());
    }

    // The lease is gone by now, so the empty folder is the only reason left for a refusal.
    params_.install_folder.clear();
    PatchManager nowhere(params_);
    const Outcome refused = RunToTheEnd(nowhere);
    ASSERT_TRUE(refused.IsFailed());
    EXPECT_EQ(refused.Why().result, ErrorResult::BadParameter);
    EXPECT_THAT(sandbox::Requests(L"/game/*"), testing::SizeIs(0u)) << "nothing was fetched for it";
}

TEST_F(PatchManagerTest, AManagerThatGoesMidwayCancelsItsPatchAndFreesTheEngine)
{
    // Without the list the worker can't go on, so the manager is sure to be destroyed in the
    // middle of a patch, before a.bin has changed.
    Inject(L"/game/files.nfo2", L"silence");
    {
        PatchManager manager(params_);
        ASSERT_TRUE(manager.Take());
        ASSERT_TRUE(manager.Start());
        EXPECT_TRUE(WaitUntil([] { return !sandbox::Requests(L"/game/files.nfo2").empty(); }));
        EXPECT_TRUE(manager.IsRunning());
    }
    // No one called Stop, so the destructor itself has to cancel the patch and free the engine.
    EXPECT_EQ(GetActiveJobKind(), JobKind::None);
    EXPECT_EQ(GetJobProgress().stage, Stage::Cancelled);
    EXPECT_TRUE(Contents(game_ + L"\\a.bin") == old_.at(L"a.bin"));
}

} // namespace
} // namespace qel::test
