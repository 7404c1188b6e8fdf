/*
 * Runs the install manager in object-manifest mode against a sandbox server and checks the files,
 * the stored record and the error codes. The fixture publishes release "A", hands the manager a
 * manifest pair that it owns, and drives it by Prepare and then Run. InstallHalf leaves a
 * cancelled install and its record behind, which the tests on resuming and on a changed release
 * start from. Passing null for the prompts makes an install silent, while the mock lets a test
 * answer the windows.
 */
#include "engine/manifest/manifest_fixture.h"

#include "engine/install/install_fixture.h"
#include "foundation/files/file_system.h"
#include "foundation/text/encoding.h"
#include "games/launcher_environment.h"

namespace qel::test {
namespace {

using testing::SizeIs;

// "data\z.pak" is exactly two objects long, so an install that has written one object is half way
// through that file. The pair and the mock live here because the manager gets their addresses.
class ManifestInstall : public InstallTest
{
protected:
    ManifestInstall()
    {
        sandbox::PointSettingsHere();
        tree_ = {{L"Game.exe", "the program"}, {L"data\\empty", ""}, {L"data\\z.pak", Noise(2 * kObjectSize)}};
        params_.install_type = InstallType::ObjectManifest;
        params_.download_locations = PublishManifest(L"A", tree_);
        params_.manifest_pair = &pair_;
        ON_CALL(prompts_, ShowStipulation).WillByDefault(testing::Return(TermsAnswer::Accepted));
    }

    // Replaces the whole pair, so nothing of an earlier run stays in memory. A second call in one
    // test therefore learns of a cancelled install only from the record on disk.
    bool Prepare(const std::wstring& name, InstallPromptInterface* prompts)
    {
        pair_ = {.current = {.header = {name}}};
        manager_ = InstallManager::Create(CGame(info_), params_, prompts);
        // Prepare runs only if Init succeeded, and a false result doesn't tell which of the two
        // refused.
        return manager_->Init() && manager_->Prepare();
    }

    bool Run() { return manager_->RunInstall({}, InstallFrameMode::Main, LaunchOffer::Always); }

    /// Cancels an install into a folder of the player's choice, half way through its last file.
    void InstallHalf()
    {
        info_.flags |= ToNumber(GameFlag::GetUserInstallPath);
        info_.install_folder_name = L"Game";
        EXPECT_CALL(prompts_, ShowSetupPath).WillOnce([this](SetupState& state) {
            EXPECT_TRUE(WaitUntil([&] { return state.TakeSizes(); })); // as the window takes them
            EXPECT_GT(state.required_size, 2 * kObjectSize);
            state.install_path = chosen_;
            return true;
        });
        EXPECT_CALL(prompts_, ShowInstall).WillOnce([this](InstallManager& manager, const InstallFrame&) {
            // Object 1 is silenced below, so the temporary file stops growing at exactly one
            // object. The cancel thus comes at a known point rather than after some time.
            EXPECT_TRUE(WaitUntil([&] { return GetFileSizeByName(chosen_ + L"\\data\\z.pak.zrgz") == kObjectSize; }));
            manager.Cancel();
        });
        // The fault has to be in place before the run starts, or both objects could arrive before
        // the cancel.
        sandbox::Inject(ObjectPath(L"data\\z.pak", L"1"), L"silence");
        ASSERT_TRUE(Prepare(L"A", &prompts_));
        EXPECT_FALSE(Run());
        sandbox::ClearFaults();
        // The test saves the record in the place of the manager's owner. Without it the next
        // Prepare, with its fresh pair, would know neither the chosen folder nor the release.
        EXPECT_TRUE(pair_.stored.Save(kGameCode, GetLauncherDataFolder().value()));
    }

    const std::wstring chosen_ = temp_ / L"chosen\\Game";
    CQELGameInfo info_ = DescribeGame(kGameCode, folder_);
    testing::NiceMock<MockPrompts> prompts_;
    RFMManifestPair pair_;
    // Declared last and so destroyed first, while the pair and the prompts whose addresses it was
    // given still exist.
    std::shared_ptr<InstallManager> manager_;
};

TEST_F(ManifestInstall, SilentlyInstallsBesideWhatIsThereAndRecordsTheRelease)
{
    // Without a window nobody can agree to the folder being emptied.
    Put(folder_ + L"\\leftover", "old");
    ASSERT_TRUE(Prepare(L"A", nullptr));
    ASSERT_TRUE(Run());

    // The leftover joins the wanted tree, so the comparison fails both if the file is removed and
    // if anything else is added.
    tree_[L"leftover"] = "old";
    EXPECT_EQ(Digests(ReadTree(folder_)), Digests(tree_));
    EXPECT_EQ(pair_.stored.header.name, L"A");
    EXPECT_EQ(pair_.stored.header.resume_path, manager_->Params().install_folder);
    EXPECT_EQ(pair_.stored.body.ToText(), pair_.current.body.ToText());
}

TEST_F(ManifestInstall, AReleaseThatNamesAFileOfTheLaunchersWritesNothing)
{
    for (const wchar_t* name :
         {L"rfm-manifest-4242\\x", L"4242_QEL_v2\\x", L"4242.dat\\x", L"QEL.log", L"x64\\QELDll.dll", L"Download"})
    {
        SCOPED_TRACE(ToUtf8String(name));
        PublishByHand(L"B", {{L"Game.exe", "the program"}, {name, "the release's"}});
        // Either step may refuse the release. What counts is the error, and that the folder is
        // still empty afterwards.
        EXPECT_FALSE(Prepare(L"B", nullptr) && Run());
        EXPECT_EQ(GetJobLastError().result, ErrorResult::BadList);
        EXPECT_THAT(ReadTree(folder_), testing::IsEmpty());
        EXPECT_THAT(ToUtf8String(CQELLog::GetInstance().GetLogText()),
                    testing::HasSubstr("The manifest names a file of the launcher's : "));
    }
}

TEST_F(ManifestInstall, ResumesInTheChosenFolderWithWhatIsMissing)
{
    InstallHalf();
    // The record alone would call this file done, so it comes back only if the resumed run looks
    // at the folder.
    RemoveFile(chosen_ + L"\\Game.exe");

    // The path window was expected exactly once, in InstallHalf, so asking for the folder again
    // would fail here.
    EXPECT_CALL(prompts_, ShowInstall);
    ASSERT_TRUE(Prepare(L"A", &prompts_));
    ASSERT_TRUE(Run());
    EXPECT_EQ(Digests(ReadTree(chosen_)), Digests(tree_));
    // Counts both runs: object 0 was fetched before the cancel and must not be asked for again.
    EXPECT_THAT(FetchedPaths(ObjectPath(L"data\\z.pak", L"0")), SizeIs(1));
    EXPECT_EQ(GetJobProgress().done_bytes, GetJobProgress().total_bytes);
}

TEST_F(ManifestInstall, DropsTheRecordOfAnotherReleaseBeforeItStarts)
{
    InstallHalf();
    PublishManifest(L"B", {{L"Game.exe", "THE PROGRAM"}});

    // Prepare alone has to drop the record, both in memory and on disk, since Run is never called
    // here.
    ASSERT_TRUE(Prepare(L"B", nullptr));
    EXPECT_TRUE(pair_.stored.body.files.empty());
    EXPECT_FALSE(Exists(RFMManifest::BuildFilePath(kGameCode, GetLauncherDataFolder().value())));
}

TEST_F(ManifestInstall, KeepsTheFolderWithoutAManifest)
{
    Put(folder_ + L"\\Game.exe", "old");
    ASSERT_TRUE(Prepare(L"missing", nullptr)); // the manifest comes beside the windows
    EXPECT_FALSE(Run());
    EXPECT_EQ(manager_->GetOutcome().Why().result, ErrorResult::ManifestUnavailable);
    EXPECT_FALSE(RunJob()); // the job itself asks the server for one that didn't come in time
    EXPECT_EQ(GetJobLastError().result, ErrorResult::ManifestUnavailable);
    EXPECT_EQ(Contents(folder_ + L"\\Game.exe"), "old");
}

} // namespace
} // namespace qel::test
