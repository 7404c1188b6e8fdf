/*
 * Checks how drives and folders are chosen and which questions the player gets on the way.
 * FakeDrives supplies the free space, ConnectCompanion a canned reply, and MockPrompts the
 * player's answers. Tests change info_ or request_ and then call Make, which builds a new
 * SetupManager from them. The mock is strict, so an unexpected prompt fails a test even where no
 * expectation mentions it.
 */
#include "engine/install/install_fixture.h"

#include "engine/install/disk_plan.h"
#include "foundation/files/folders.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/companion/companion.h"
#include "services/report/log_reporter.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/sandbox.h"

namespace qel::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::Return;

/// Fixed drives from C on, with these free bytes; a negative number for one that won't tell.
class FakeDrives : public FakeMachine
{
public:
    explicit FakeDrives(std::vector<int> free) : free_(std::move(free))
    {
        drives.emplace();
        for (size_t i = 0; i < free_.size(); ++i)
            drives->push_back({static_cast<wchar_t>(L'C' + i), DRIVE_FIXED});
    }

    std::optional<DiskSpace> GetDiskSpace(const std::wstring& folder) override
    {
        // The index is unsigned, so a letter before C wraps to a huge value and the one comparison
        // below covers both ends. A lower-case letter has no entry either: 'c' is 32 past 'C'. The
        // folder must not be empty.
        const size_t index = folder.front() - L'C';
        if (index >= free_.size() || free_[index] < 0)
            return std::nullopt;
        return DiskSpace{.available = static_cast<uint64_t>(free_[index])};
    }

private:
    std::vector<int> free_;
};

void ConnectCompanion(std::wstring reply)
{
    struct Replying final : CompanionLink
    {
        bool IsConnected() const override { return true; }
        std::wstring ReadReply() override { return text; }
        std::wstring text;
    };
    // The link is registered by pointer and so has to outlive this function. Later calls change
    // the reply of the same object.
    static Replying link;
    link.text = std::move(reply);
    SetCompanionLink(&link);
}

TEST(DiskPlan, FindsRoomForAnInstallOf100AndADownloadOf50)
{
    using enum SetupKind;
    // Free space must exceed the need, so both together want 151 on one drive. With {101, 51} each
    // drive takes one of them. With {120, 120} and the download on C, the install moves to D. With
    // {10, 120, 60} the install fits D and the download only E, so both folders have to change.
    // With {10, 120} D has 20 left after the install and C just 10, too little for the download. A
    // drive that won't tell its space is passed over.
    const struct
    {
        std::vector<int> free;
        const wchar_t* download_path;
        SetupKind kind;
        const wchar_t* install_path;
    } cases[] = {
        {{151}, L"c:\\Download", Fits, L"C:\\Game"},
        {{150}, L"C:\\Download", NoRoom, L"C:\\Game"},
        {{101, 51}, L"D:\\Download", Fits, L"C:\\Game"},
        {{60, 101}, L"C:\\Download", Fits, L"D:\\Game"},
        {{120, 120}, L"C:\\Download", Fits, L"D:\\Game"},
        {{100, -1, 151}, L"E:\\Download", Fits, L"E:\\Game"},
        {{120, 60}, L"C:\\Download", ChooseBothFolders, L"C:\\Game"},
        {{10, 151}, L"C:\\Download", ChooseBothFolders, L"D:\\Game"},
        {{10, 120, 60}, L"C:\\Download", ChooseBothFolders, L"D:\\Game"},
        {{10, 120}, L"C:\\Download", NoRoomForDownload, L"D:\\Game"},
        {{100, 100}, L"C:\\Download", NoRoom, L"C:\\Game"},
        {{-1}, L"C:\\Download", NoRoom, L"C:\\Game"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::PrintToString(each.free));
        const FakeDrives machine(each.free);
        SetupState state{.download_size = 50,
                         .required_size = 100,
                         .install_path = L"C:\\Game",
                         .download_path = each.download_path};
        PlanDiskSpace(state);
        EXPECT_EQ(state.kind, each.kind);
        EXPECT_EQ(state.install_path, each.install_path);
    }

    // Sizes left at zero mean unknown, and then even a silent drive counts as fitting, so missing
    // information doesn't stop the setup.
    const FakeDrives silent({-1});
    SetupState unknown_sizes{.install_path = L"C:\\Game"};
    PlanDiskSpace(unknown_sizes);
    EXPECT_EQ(unknown_sizes.kind, Fits);
}

class SetupManagerTest : public testing::Test
{
protected:
    SetupManager& Make()
    {
        // Picks up the changes that a test made to info_ since the last call. The emplace below
        // destroys the previous manager, so a reference from an earlier Make must not be used any
        // more.
        game_ = CGame(info_);
        return manager_.emplace(request_, game_, prompts_);
    }

    const TempFolder temp_;
    const std::wstring folder_ = temp_ / L"Game";
    // Built from folder_, which therefore has to be declared first. This also loads the strings
    // that the prompts' default answer looks up.
    CQELGameInfo info_ = DescribeGame(7, folder_);
    SetupRequest request_{.install_type = InstallType::Web, .delete_allowed = true, .download_folder = temp_ / L"Down"};
    testing::StrictMock<MockPrompts> prompts_;

private:
    CGame game_;
    // Declared last so that it is destroyed first, before the request, game and prompts it was
    // built with.
    std::optional<SetupManager> manager_;
};

using SetupFolders = SetupManagerTest;

TEST_F(SetupFolders, ACompanionAppChoosesWithoutAQuestion)
{
    const std::wstring on_c = GetDownloadFolderPath();
    // Without a root the default drive is tried first. A root given by the companion binds the
    // install to its drive: {999, 100} fails on D although C has plenty. The download may still go
    // elsewhere: with {51, 150} the install leaves 50 on D, not more than the 50 needed, so the
    // download goes to C. A relative root is refused.
    const struct
    {
        std::vector<int> free;
        std::wstring root;
        std::wstring install_path; // Empty when there is no room.
        std::wstring download_path;
    } cases[] = {
        {{151}, L"", folder_, on_c},
        {{101, 51}, L"", folder_, L"D:\\Zorun\\Download"},
        {{51, -1, 101}, L"", L"E:\\Zorun\\Game", on_c},
        {{100, 100}, L"", L"", L""},
        {{999, 151}, L"D:\\Games\\", L"D:\\Games\\Game", L"D:\\Zorun\\Download"},
        {{51, 150}, L"d:\\Games", L"d:\\Games\\Game", on_c},
        {{50, 150}, L"d:\\Games", L"", L""},
        {{999, 100}, L"D:\\Games", L"", L""},
        {{999}, L"Games", L"", L""},
    };
    info_.flags = ToNumber(GameFlag::GetUserInstallPath);
    request_.sizes = SizesToCome({.download_bytes = 50, .required_bytes = 100});
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::PrintToString(each.free));
        const FakeDrives machine(each.free);
        ConnectCompanion(each.root);
        SetupManager& setup = Make();
        // The bool becomes a count: one message when there is no room, none otherwise.
        EXPECT_CALL(prompts_, ShowHddLack).Times(each.install_path.empty());

        ASSERT_EQ(setup.ChooseFolders().IsDone(), !each.install_path.empty());
        EXPECT_EQ(setup.ChosenDownloadPath(), each.download_path);
        // A failed choice leaves the default folder in the state.
        EXPECT_EQ(setup.State().install_path, each.install_path.empty() ? folder_ : each.install_path);
        // Checks the count of this round and drops its expectation, so that the next round starts
        // afresh on the same mock.
        testing::Mock::VerifyAndClearExpectations(&prompts_);
    }

    // With the install placed first, nothing is left for the larger download.
    const FakeDrives machine({101, 51});
    // An install of 50 on C would leave 51 there, and D has 51 too, both short of 100. On D it
    // leaves C's 101 for the download.
    EXPECT_EQ(ChooseDrives(50, 100)->install_drive, L"D:");
}

TEST_F(SetupFolders, WithoutAChoiceTheDefaultFolderMustFit)
{
    request_.sizes = SizesToCome({.required_bytes = 100});
    const FakeDrives machine({100});
    // Expected exactly once, so neither of the two later calls may show it again.
    EXPECT_CALL(prompts_, ShowHddLack(testing::Field(&SetupState::drive_count, 1u)));
    EXPECT_FALSE(Make().ChooseFolders().IsDone());

    request_.sizes = SizesToCome({.required_bytes = 99});
    EXPECT_TRUE(Make().ChooseFolders().IsDone());

    // The size still fits at 99, so the path alone causes this failure.
    info_.default_install_root_path = L"relative";
    EXPECT_FALSE(Make().ChooseFolders().IsDone());
}

UniqueHandle StartIdleProgram(const std::wstring& path)
{
    // Started without an argument, this program sleeps until something ends it.
    Put(path, Contents(BuildFile(L"tests\\fake_setup.exe")));
    return Machine::Current().ShellExecute({.file = path, .show = SW_HIDE}).value_or(UniqueHandle());
}

TEST_F(SetupFolders, ProgramsAreEndedOnlyInTheFolderItselfAndOnlyOnAYes)
{
    info_.flags = ToNumber(GameFlag::GetUserInstallPath);
    const UniqueHandle inside = StartIdleProgram(folder_ + L"\\bin\\inside.exe");
    // "Game2" begins with the same letters as "Game", so a plain comparison of prefixes would
    // wrongly count this program as inside.
    const UniqueHandle beside = StartIdleProgram(folder_ + L"2\\beside.exe");
    ASSERT_TRUE(inside && beside);
    const auto has_ended = [](const UniqueHandle& process) { return WaitForAny({process.Get()}, 0ms).has_value(); };

    // The expectations must be met in the order written. A no to ending the programs brings the
    // folder question back, and a no to that one ends the choice with the program still running.
    const testing::InSequence in_order;
    EXPECT_CALL(prompts_, ShowSetupPath).WillOnce(Return(true));
    EXPECT_CALL(prompts_, Confirm(AllOf(HasSubstr(L"inside.exe"), Not(HasSubstr(L"beside.exe")))))
        .WillOnce(Return(false));
    EXPECT_CALL(prompts_, ShowSetupPath).WillOnce(Return(false));
    EXPECT_FALSE(Make().ChooseFolders().IsDone());
    EXPECT_FALSE(has_ended(inside));

    EXPECT_CALL(prompts_, ShowSetupPath).WillOnce(Return(true));
    EXPECT_CALL(prompts_, Confirm).WillOnce(Return(true));
    EXPECT_TRUE(Make().ChooseFolders().IsDone());
    EXPECT_TRUE(WaitForAny({inside.Get()}, 60s));
    EXPECT_FALSE(has_ended(beside));
    // Nothing else ends this one, and closing its handle would leave it running.
    TerminateProcess(beside.Get(), 0);

    // This very program's folder.
    EXPECT_CALL(prompts_, ShowSetupPath).WillOnce([](SetupState& state) {
        state.install_path = GetParentFolder(GetProgramPath());
        return true;
    });
    // The question must not list the test program, though it runs from this folder; otherwise the
    // yes would end the test itself.
    EXPECT_CALL(prompts_, Confirm(Not(HasSubstr(L".exe")))).WillOnce(Return(true));
    EXPECT_TRUE(Make().ChooseFolders().IsDone());
}

using SetupQuestions = SetupManagerTest;

TEST_F(SetupQuestions, TermsAreShownForPackagesOfGamesThatHaveThem)
{
    // The game has no terms flag yet, so the strict mock proves that nothing is shown.
    request_.is_local = true;
    request_.install_type = InstallType::LocalPackage;
    EXPECT_TRUE(Make().ConfirmTerms().IsDone());

    info_.flags = ToNumber(GameFlag::UseStipulation);
    EXPECT_CALL(prompts_, ShowStipulation(HasSubstr(L"/terms")))
        .WillOnce(Return(TermsAnswer::Accepted))
        .WillOnce(Return(TermsAnswer::Declined))
        .WillOnce(Return(TermsAnswer::Unavailable));
    EXPECT_TRUE(Make().ConfirmTerms().IsDone());
    EXPECT_EQ(Make().ConfirmTerms().GetKind(), Outcome::Kind::Ended) << "a no is the player's choice, not a failure";
    const Outcome unavailable = Make().ConfirmTerms();
    ASSERT_TRUE(unavailable.IsFailed());
    EXPECT_EQ(unavailable.Why().code, ErrorCode::TermsUnavailable);

    // The terms flag is still set, but the three answers above are used up, so showing the terms
    // for a manual patch or a web install would fail the test.
    request_.install_type = InstallType::ManualPatch;
    EXPECT_TRUE(Make().ConfirmTerms().IsDone());
    request_ = {.install_type = InstallType::Web};
    EXPECT_TRUE(Make().ConfirmTerms().IsDone());
}

TEST_F(SetupQuestions, AnEngineInstallIsTakenUpOnlyWhileItStillFits)
{
    const FakeDrives machine({0, 100});
    EXPECT_CALL(prompts_, Confirm).WillOnce(Return(true)).WillOnce(Return(false));
    // 99 fits into the 100 free on D, but 100 doesn't and must be turned down without asking: a
    // question there would use up the second answer and leave none for the third call.
    EXPECT_TRUE(Make().OfferEngineResume(L"D:\\Game", 99));
    EXPECT_FALSE(Make().OfferEngineResume(L"D:\\Game", 100));
    EXPECT_FALSE(Make().OfferEngineResume(L"D:\\Game", 99));

    // Even an empty reply counts as a connected companion, and the resume is then accepted without
    // a question.
    ConnectCompanion({});
    EXPECT_TRUE(Make().OfferEngineResume(L"D:\\Game", 99));
}

} // namespace
} // namespace qel::test
