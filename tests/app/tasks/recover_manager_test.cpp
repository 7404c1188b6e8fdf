#include "app/tasks/recover_manager.h"
#include "foundation/files/folders.h"
#include "foundation/registry/registry.h"
#include "foundation/text/path.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "support/environment.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <deque>
#include <gmock/gmock.h>

namespace qel::test {
namespace {

using enum RecoverChoice;
using Manner = RecoverManager::Manner;

constexpr uint32_t kCode = 150'002;
const std::wstring kGameKey = L"HKLM\\Software\\Zorun\\Recovered";

/// A player who answers the recover questions from a script, and past its end gives up or cancels. Notes a line for
/// each question, with the last part of a folder that it names.
class ScriptedRecover : public RecoverPromptInterface
{
public:
    std::deque<RecoverChoice> choices;
    std::deque<std::optional<std::wstring>> picks;
    std::vector<std::wstring> asked;

    RecoverChoice ShowRecoverNotice(const std::wstring&) override
    {
        asked.emplace_back(L"notice");
        return Next();
    }

    RecoverChoice ShowRecoverConfirm(const std::wstring&, const std::wstring& folder) override
    {
        asked.push_back(L"confirm " + GetFileName(folder));
        return Next();
    }

    std::optional<std::wstring> BrowseForFolder(const std::wstring& title) override
    {
        EXPECT_EQ(title, LoadString(Text::PickInstallFolder));
        asked.emplace_back(L"browse");
        if (picks.empty())
            return std::nullopt;
        std::optional<std::wstring> pick = picks.front();
        picks.pop_front();
        return pick;
    }

private:
    RecoverChoice Next()
    {
        if (choices.empty())
            return GiveUp;
        const RecoverChoice choice = choices.front();
        choices.pop_front();
        return choice;
    }
};

/// The player's part of a case: where the game is looked for first, what they answer and which folders they pick
/// (by name under the case's folder; empty for a cancel).
struct Case
{
    const char* name;
    Manner manner;
    const wchar_t* start;
    std::vector<RecoverChoice> choices;
    std::vector<const wchar_t*> picks;
    std::vector<std::wstring> asked;
    size_t wrong_folder_boxes;
    const wchar_t* registered; ///< The folder that the game is registered in; null when it isn't.
};

// "Good" and "Good2" hold the game; "Bad" is empty.
// clang-format off
const Case kCases[] = {
    {"found, recovered",      Manner::Ask, L"Good", {Recover}, {}, {L"confirm Good"}, 0, L"Good"},
    {"found, given up",       Manner::Ask, L"Good", {GiveUp},  {}, {L"confirm Good"}, 0, nullptr},
    {"missing, given up",     Manner::Ask, L"Bad",  {GiveUp},  {}, {L"notice"},       0, nullptr},
    {"missing, search, cancel", Manner::Ask, L"Bad", {Search}, {nullptr}, {L"notice", L"browse"}, 0, nullptr},
    {"wrong pick, then right", Manner::Ask, L"Bad", {Search, Recover}, {L"Bad", L"Good"},
                               {L"notice", L"browse", L"browse", L"confirm Good"}, 1, L"Good"},
    {"found, searched on",    Manner::Ask, L"Good", {Search, Recover}, {L"Good2"},
                               {L"confirm Good", L"browse", L"confirm Good2"}, 0, L"Good2"},
    {"picked, then given up", Manner::Ask, L"Bad",  {Search, GiveUp}, {L"Good"},
                               {L"notice", L"browse", L"confirm Good"}, 0, nullptr},
    {"silent",                Manner::Silent, L"Good", {}, {}, {}, 0, L"Good"},
};
// clang-format on

class RecoverTest : public testing::Test
{
protected:
    RecoverTest()
    {
        sandbox::StartKoreanLauncherHere();
        for (const wchar_t* game : {L"Good", L"Good2"})
            Put(JoinPath(temp / game, L"game.exe"), "MZ");
        CreateDirectoryW((temp / L"Bad").c_str(), nullptr);
    }

    /// Recovers from `folder`, as the player of `prompts` and `messages` wants.
    Outcome Recover(const std::wstring& folder, Manner manner, RecoverPromptInterface& prompts,
                    MessagePromptInterface& messages)
    {
        RegDeleteTreeByPath(kGameKey);
        Registry::GetInstance().ResolveRoot(info.registry_root_key);
        RecoverManager manager{CGame(info), prompts, messages};
        Outcome recovered = manager.Recover(folder, manner);
        message = manager.Message();
        return recovered;
    }

    static CQELGameInfo Describe()
    {
        CQELGameInfo info;
        info.game_code = kCode;
        info.game_name = L"Recovered Game";
        info.executable_file_name = L"game.exe";
        info.registry_root_key = kGameKey;
        info.registry_uninstall_key = L"RecoveredGame";
        return info;
    }

    TempFolder temp;
    CQELGameInfo info = Describe();
    Text message{};
};

TEST_F(RecoverTest, AsksUntilThePlayerPicksTheGameOrGivesUp)
{
    for (const Case& each : kCases)
    {
        ScriptedRecover player;
        player.choices.assign(each.choices.begin(), each.choices.end());
        for (const wchar_t* pick : each.picks)
            player.picks.push_back(pick ? std::optional(temp / pick) : std::nullopt);
        ScriptedMessages messages;

        const Outcome recovered = Recover(temp / each.start, each.manner, player, messages);
        EXPECT_EQ(recovered.IsDone(), each.registered != nullptr) << each.name;
        EXPECT_EQ(player.asked, each.asked) << each.name;
        EXPECT_EQ(messages.Texts(), std::vector(each.wrong_folder_boxes, LoadString(Text::RecoverWrongFolder)))
            << each.name;
        EXPECT_FALSE(recovered.IsFailed()) << each.name << ": the player's choice is no error";
        EXPECT_EQ(RegQueryValueByPath(kGameKey, L"RootPath").Text(),
                  each.registered ? std::optional(temp / each.registered) : std::nullopt)
            << each.name;
    }
}

TEST_F(RecoverTest, RecordsWhyAFolderOrTheRegistrationFailed)
{
    struct Failure
    {
        const char* name;
        std::wstring folder;
        void (*arrange)(CQELGameInfo&);
        ErrorResult result;
        Text message;
    };
    const auto nothing = [](CQELGameInfo&) {};
    const Failure failures[] = {
        {"a drive", L"C:\\", nothing, ErrorResult::GameFolderMissing, Text::RecoverBadFolder},
        {"a relative folder", L"Good", nothing, ErrorResult::GameFolderMissing, Text::RecoverBadFolder},
        {"no game", temp / L"Bad", nothing, ErrorResult::NotInstalled, Text::RecoverNoExecutable},
        {"no 64-bit game", temp / L"Good", [](CQELGameInfo& i) { i.executable_file_name_x64 = L"game64.exe"; },
         ErrorResult::NotInstalled, Text::RecoverNoExecutable},
        {"a key that isn't the game's", temp / L"Good",
         [](CQELGameInfo& i) { i.registry_root_key = L"HKLM\\Software"; }, ErrorResult::WriteRegistry,
         Text::RecoverNotRegistered},
        {"no launcher to copy", temp / L"Good", [](CQELGameInfo& i) { i.flags |= ToNumber(GameFlag::UseQelUninstall); },
         ErrorResult::CopyLauncherFiles, Text::RecoverNotRegistered},
    };
    ScriptedRecover player;
    ScriptedMessages messages;
    for (const Failure& each : failures)
    {
        info = Describe();
        each.arrange(info);
        const Outcome recovered = Recover(each.folder, Manner::Silent, player, messages);
        ASSERT_TRUE(recovered.IsFailed()) << each.name;
        EXPECT_EQ(recovered.Why().code, ErrorCode::Recover) << each.name;
        EXPECT_EQ(recovered.Why().result, each.result) << each.name;
        EXPECT_EQ(message, each.message) << each.name;
    }
    EXPECT_TRUE(player.asked.empty());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(RecoverTest, AGameWithOurUninstallerGetsTheLaunchersFilesAndAnEntry)
{
    info.flags |= ToNumber(GameFlag::UseQelUninstall);
    const std::wstring shared = *GetSharedRootOrDefault(LoadString(Text::CompanyName));
    // A second recover finds the modules of the first in the game's folder, and takes them for ours.
    const std::string module = Contents(BuildFile(L"bin\\QELResource.dll"));
    for (const wchar_t* file : {L"QELResource.dll", L"QELDll.dll", L"QEL.exe"})
        Put(JoinPath(shared, L"QEL", file), module);
    Put(JoinPath(shared, L"QEL", L"150002.dat"), "x");
    ScriptedRecover player;
    ScriptedMessages messages;

    EXPECT_TRUE(Recover(temp / L"Good", Manner::Silent, player, messages).IsDone());
    EXPECT_TRUE(Exists(temp / L"Good\\QEL.exe"));
    EXPECT_EQ(message, Text::RecoverDone);

    info.registry_uninstall_key.clear();
    const Outcome refused = Recover(temp / L"Good", Manner::Silent, player, messages);
    ASSERT_TRUE(refused.IsFailed());
    EXPECT_EQ(refused.Why().result, ErrorResult::RegisterUninstaller);
    EXPECT_EQ(message, Text::RecoverNotRegistered);
}

} // namespace
} // namespace qel::test
