#include "engine/grid/stand_ins.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/report/log_reporter.h"

namespace qel::test {
namespace {

using testing::HasSubstr;
using testing::Return;

class EngineInstall : public InstallTest
{
protected:
    // ShowInstall gets no default action, so the mocked window returns at once and RunInstall has
    // to wait for the worker by itself.
    EngineInstall()
    {
        sandbox::PointSettingsHere();
        PutTree(www_ + L"\\gamedata", tree_);
        Put(www_ + L"\\game.vesk", ListOf(tree_));
        info_.setup_file_url = url_ + L"/game.vesk";
        params_.install_type = InstallType::EngineFromWeb;
        params_.shared_root_folder = temp_ / L"shared";
        engine_.path_ = JoinPath(GetLauncherDataFolder().value(), engine_.name_);
        ON_CALL(prompts_, ShowStipulation).WillByDefault(Return(TermsAnswer::Accepted));
        ON_CALL(prompts_, ShowSetupPath).WillByDefault(Return(true));
    }

    bool Init()
    {
        // Released before Create, so that the old manager has disposed of the engine before a new
        // one loads it.
        manager_.reset();
        manager_ = InstallManager::Create(CGame(info_), params_, &prompts_);
        return manager_->Init();
    }

    bool Run() { return manager_->RunInstall(L"", InstallFrameMode::Main, LaunchOffer::IfGameAsks); }
    bool Install() { return Init() && manager_->Prepare() && Run(); }

    /// Leaves "Game.exe" and the engine's record of the install.
    void Interrupt()
    {
        // Counted beforehand, so that the wait below ends at a request made by this install and
        // not at an older one.
        const size_t earlier = FetchedPaths(L"*.pak").size();
        // Stalls a single time, so that a resumed install can fetch the same file to its end.
        sandbox::Inject(L"*.pak", L"stall", {{L"after", 10}, {L"times", 1}});
        EXPECT_CALL(prompts_, ShowInstall)
            .WillOnce([earlier](InstallManager& manager, const InstallFrame&) {
                EXPECT_TRUE(WaitUntil([&] { return FetchedPaths(L"*.pak").size() > earlier; }));
                EXPECT_EQ(manager.GetProgress().done_bytes, 11u);
                EXPECT_TRUE(manager.Cancel());
            })
            .WillRepeatedly(Return());
        // The expectation above also lets later windows return at once; with WillOnce alone, a
        // second install in the test would fail it.
        EXPECT_FALSE(Install());
    }

    StandIn engine_{L"kelvane.dll"};
    CQELGameInfo info_ = DescribeGame(kGameCode, folder_);
    testing::NiceMock<MockPrompts> prompts_;
    std::shared_ptr<InstallManager> manager_;
};

TEST_F(EngineInstall, FromTheWebReplacesTheFolderAndRegistersTheGame)
{
    engine_.Provide();
    Put(folder_ + L"\\stale", "old");
    ASSERT_TRUE(Install());
    EXPECT_TRUE(IsInstalled());
    EXPECT_TRUE(manager_->Game().IsGameInstalled());
    EXPECT_EQ(manager_->GetProgress().percent, 100u);

    // Dispose is called only when the manager goes, so the journal is read after that.
    manager_.reset();
    EXPECT_EQ(engine_.Journal(), "Load()\nInstall()\nDispose()\n");
}

TEST_F(EngineInstall, FromAPackageTakesOnlyAListThatIsAllThere)
{
    engine_.path_ = FindSiblingFile(engine_.name_);
    engine_.Provide();
    const std::string list = ListOf(tree_);
    params_.install_type = InstallType::EngineFromPackage;
    params_.setup_package_path = temp_ / L"Setup.exe";
    Put(params_.setup_package_path, "head" + list + "tail");
    PutTree(temp_ / L"Setup", tree_);

    // The list starts at 4, behind "head", but its length runs far past the file's end. In 32 bits
    // the sum would wrap around to 3 and look like a valid end; Init has to refuse it all the
    // same.
    params_.setup_values = {4, UINT32_MAX};
    EXPECT_FALSE(Init());
    EXPECT_THAT(LogText(), HasSubstr(L"Vesk Init fail"));
    EXPECT_THAT(LogText(), HasSubstr(L"engine stopped at: the list"));

    params_.setup_values.list_length = static_cast<uint32_t>(list.size());
    EXPECT_TRUE(Install());
    EXPECT_TRUE(IsInstalled());
}

TEST_F(EngineInstall, EachFailureIsReported)
{
    // The engine's failures share the result InstallerEngine, so the code and the detail tell them
    // apart.
    const auto expect_error = [&](ErrorCode code, uint64_t detail) {
        EXPECT_FALSE(Install());
        const Outcome outcome = manager_->GetOutcome();
        ASSERT_TRUE(outcome.IsFailed());
        const Failure& error = outcome.Why();
        EXPECT_EQ(std::tuple(error.code, error.result, error.detail),
                  std::tuple(code, ErrorResult::InstallerEngine, detail));
    };
    expect_error(ErrorCode::Install, 0);
    EXPECT_THAT(LogText(), HasSubstr(L"Vesk Load fail"));
    engine_.Provide("Dispose");
    expect_error(ErrorCode::Install, 0);

    manager_.reset();
    engine_.Provide();
    FlipByte(www_ + L"\\gamedata\\Game.exe", 0);
    // The detail packs the engine's three numbers: 3 in the top 16 bits, 4 in the next 16, and -2
    // in the low 32 as FFFFFFFE. The log line below shows the same three.
    expect_error(ErrorCode::Install, 0x00030004'FFFFFFFE);
    EXPECT_EQ(manager_->Phase(), InstallPhase::Failed);
    EXPECT_THAT(LogText(), HasSubstr(L"Vesk Error Code : 3 - 4 - -2"));

    // The engine's own 5 is translated to the Windows error for a full disk, which also changes
    // the code that the player is told.
    engine_.Fail(L"Install", 5);
    expect_error(ErrorCode::DiskFull, ERROR_DISK_FULL);

    const std::wstring engine_log = JoinPath(GetParentFolder(engine_.path_), L"vesk.log");
    EXPECT_TRUE(Exists(engine_log));
    manager_.reset();
    EXPECT_FALSE(Exists(engine_log));
}

TEST_F(EngineInstall, ACancelledInstallIsNoErrorAndResumesWithoutEmptyingTheFolder)
{
    engine_.Provide();
    Interrupt();
    EXPECT_EQ(manager_->Phase(), InstallPhase::Installing);
    EXPECT_EQ(manager_->GetOutcome().GetKind(), Outcome::Kind::Ended);

    // Writes the same content to the folder and to tree_, so IsInstalled succeeds only if resuming
    // left the player's file alone.
    Put(folder_ + L"\\kept", tree_[L"kept"] = "mine");
    params_.install_companion = true;
    EXPECT_CALL(prompts_, Confirm).WillOnce(Return(true));
    EXPECT_TRUE(Install());
    EXPECT_TRUE(IsInstalled());
    // One fetch over both installs: the resumed one takes over the finished Game.exe.
    EXPECT_EQ(FetchedPaths(L"*/Game.exe").size(), 1u);
    EXPECT_EQ(manager_->GetProgress().permille, 1000u);
}

TEST_F(EngineInstall, ADeclinedResumeIsForgottenAndACancelBeforeTheStartStands)
{
    engine_.Provide();
    Interrupt();
    // The first question is whether to resume, and the no has to delete the engine's record before
    // the run begins.
    EXPECT_CALL(prompts_, Confirm).WillOnce(Return(false)).WillRepeatedly(Return(true));
    ASSERT_TRUE(Init() && manager_->Prepare());
    EXPECT_FALSE(Exists(JoinPath(GetParentFolder(engine_.path_), L"4242.resume")));

    manager_->Cancel();
    EXPECT_FALSE(Run());
    // The single call is the one from Interrupt: the cancelled run never reached the engine and
    // didn't empty the folder either.
    EXPECT_EQ(engine_.Calls("Install"), 1u);
    EXPECT_TRUE(Exists(folder_ + L"\\Game.exe"));
}

} // namespace
} // namespace qel::test
