#include "app/flows/uninstall_flow.h"
#include "foundation/base/thread.h"
#include "foundation/registry/registry.h"
#include "foundation/text/format.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

using Kind = Outcome::Kind;

constexpr uint32_t kCode = 150'003;
const std::wstring kGameKey = L"HKLM\\Software\\Zorun\\Removed";

/// What a box said, and in which kind of box.
std::wstring Describe(const ShownBox& box)
{
    if (!box.system)
        return L"skinned " + std::to_wstring(ToNumber(box.buttons)) + L": " + box.text;
    const wchar_t* kinds[] = {L"error", L"notice", L"question", L"urgent"};
    return box.caption + L" " + kinds[static_cast<size_t>(*box.system)] + L": " + box.text;
}

/// Presses OK on the uninstall progress dialog once its work has ended, as a player would.
class DialogCloser
{
public:
    explicit DialogCloser(const std::wstring& game_name)
        : title_(Format(L"%s - %s", LoadString(Text::UninstallTitle), game_name))
    {
        EXPECT_TRUE(thread_.Start([this] {
            HWND dialog = nullptr;
            EXPECT_TRUE(WaitUntil([&] {
                dialog = FindWindowW(nullptr, title_.c_str());
                return dialog && IsWindowEnabled(GetDlgItem(dialog, IDOK));
            }));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        }));
    }
    ~DialogCloser() { thread_.Join(); }

private:
    const std::wstring title_;
    Thread thread_;
};

struct Case
{
    const char* name;
    uint32_t game_code;
    bool replacing; ///< Before an install, as an explicit one when `explicit_install`.
    bool explicit_install;
    std::vector<Answer> answers;
    Kind outcome;
    Step step;
    bool game_removed;
};

class UninstallFlowTest : public testing::Test
{
protected:
    UninstallFlowTest()
    {
        info.game_code = kCode;
        info.game_name = L"Removed Game";
        info.executable_file_name = L"game.exe";
        info.registry_root_key = kGameKey;
        info.registry_uninstall_key = L"RemovedGame";
        sandbox::StartKoreanLauncherHere();
    }

    /// The game, installed in `root`.
    void InstallGame() const
    {
        Put(root + L"\\game.exe", "MZ");
        RegSetValueByPath(kGameKey, L"RootPath", root);
        RegSetValueByPath(kGameKey, L"Executable", root + L"\\game.exe");
    }

    WorkEnd Run(const Case& each, ScriptedMessages& player) const
    {
        CQELLogReporter& reporter = CQELLogReporter::GetInstance();
        reporter.SetStep(Step::None);
        Registry::GetInstance().ResolveRoot(info.registry_root_key);
        const CGame game(info);
        RunOptions options;
        options.game_code = each.game_code;
        options.explicit_install = each.explicit_install;
        SingleInstance instance;
        UninstallFlow flow(options, game, instance, player);

        // Only a yes to the uninstall question opens the dialog of a game's removal.
        const bool opens_dialog = each.game_code != 0 && each.outcome != Kind::Ended;
        std::optional<DialogCloser> closer;
        if (opens_dialog || each.step == Step::UninstallFailed)
            closer.emplace(game.GetDisplayName());
        return each.replacing ? flow.ConfirmUninstall() : flow.UninstallGame();
    }

    TempFolder temp;
    std::wstring root = temp / L"Removed Game";
    CQELGameInfo info;
};

TEST_F(UninstallFlowTest, AsksBeforeRemovingAGameOrTheLauncher)
{
    using enum Answer;
    const std::wstring game_question =
        L"Uninstall urgent: " + Format(LoadString(Text::UninstallGameQuestion), L"Removed Game");
    const std::wstring launcher_question = L"Uninstall urgent: " + LoadString(Text::UninstallLauncherQuestion);
    const std::wstring replace_question = L"skinned 1: " + LoadString(Text::ReplaceInstallQuestion);
    const std::wstring launcher_gone = L"Uninstall notice: " + LoadString(Text::UninstallDone);
    // clang-format off
    const std::pair<Case, std::vector<std::wstring>> cases[] = {
        {{"game, kept",        kCode, false, false, {Cancel},  Kind::Ended,  Step::UninstallEnded, false},
         {game_question}},
        {{"game, removed",     kCode, false, false, {Confirm}, Kind::Done, Step::UninstallDone,  true},
         {game_question}},
        {{"launcher, kept",    0,     false, false, {Cancel},  Kind::Ended,  Step::UninstallEnded, false},
         {launcher_question}},
        {{"launcher, removed", 0,     false, false, {Confirm}, Kind::Done, Step::UninstallDone,  false},
         {launcher_question, launcher_gone}},
        {{"replace, declined", kCode, true,  true,  {Cancel},  Kind::Ended,  Step::None,           false},
         {replace_question}},
        {{"replace, then kept", kCode, true, true,  {Confirm, Cancel}, Kind::Ended, Step::UninstallEnded, false},
         {replace_question, game_question}},
        {{"replace, removed",  kCode, true,  true,  {Confirm, Confirm}, Kind::Done, Step::UninstallDone, true},
         {replace_question, game_question}},
        {{"reinstall, asked once", kCode, true, false, {Cancel}, Kind::Ended, Step::UninstallEnded, false},
         {game_question}},
    };
    // clang-format on
    for (const auto& [each, expected_boxes] : cases)
    {
        InstallGame();
        ScriptedMessages player(each.answers);
        EXPECT_EQ(Run(each, player).outcome.GetKind(), each.outcome) << each.name;

        std::vector<std::wstring> asked;
        for (const ShownBox& box : player.Shown())
            asked.push_back(Describe(box));
        EXPECT_EQ(asked, expected_boxes) << each.name;
        EXPECT_EQ(CQELLogReporter::GetInstance().GetStep(), each.step) << each.name;
        EXPECT_EQ(!Exists(root + L"\\game.exe"), each.game_removed) << each.name;
    }
}

TEST_F(UninstallFlowTest, AGameThatCantBeRemovedEndsInFailure)
{
    // Its program is gone, so the uninstaller refuses it, and the dialog shows why until the player closes it.
    RegSetValueByPath(kGameKey, L"RootPath", root);
    const Case refused{"refused", kCode, false, false, {Answer::Confirm}, Kind::Failed, Step::UninstallFailed, false};
    ScriptedMessages player(refused.answers);
    const WorkEnd end = Run(refused, player);
    ASSERT_TRUE(end.outcome.IsFailed());
    EXPECT_EQ(end.outcome.Why().code, ErrorCode::Uninstall);
    EXPECT_EQ(end.shown, Shown::Already);
    EXPECT_EQ(CQELLogReporter::GetInstance().GetStep(), Step::UninstallFailed);
}

} // namespace
} // namespace qel::test
