/*
 * Sets up a sandboxed Korean launcher and a sample game for tests to install, start and watch.
 * `info` and `root` are the state behind it: a test changes `info` first, then calls Game() or
 * Install(), which build on it as it stands. Install() lays down the files before it registers the
 * game, and AwaitJournal() later reads what the started game wrote.
 */
#include "games/game_fixture.h"

#include "foundation/base/thread.h"
#include "foundation/files/file.h"
#include "foundation/registry/registry.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"
#include "support/environment.h"
#include "support/sandbox.h"
#include "support/wait.h"

namespace qel::test {

GameTest::GameTest()
{
    sandbox::StartKoreanLauncherHere();

    info.game_code = kGameCode;
    info.game_name = L"Sample Game";
    info.install_folder_name = L"Sample Game";
    info.registry_root_key = kGameKey;
    info.registry_uninstall_key = L"SampleGame";
    info.executable_file_name = L"bin\\SampleGame.exe";
}

CGame GameTest::Game() const
{
    Registry::GetInstance().ResolveRoot(info.registry_root_key);
    return CGame(info);
}

InstallParams GameTest::Job() const
{
    InstallParams job;
    job.game_code = info.game_code;
    job.install_folder = root;
    job.language = L"KR";
    return job;
}

CGame GameTest::Install(std::string_view settings) const
{
    // RegisterUninstaller fails when it finds no QEL.exe, so the file has to be there first; any
    // content will do.
    PutTree(root, {{L"bin\\SampleGame.exe", Contents(BuildFile(L"sandbox\\SampleGame.exe"))},
                   {L"bin\\game.json", std::string(settings)},
                   {L"QEL.exe", "launcher"}});

    const CGame game = Game();
    EXPECT_TRUE(game.RegisterGameInfo(Job()));
    EXPECT_TRUE(game.RegisterUninstaller(Job()));
    return game;
}

void GameTest::MoveToJapan()
{
    sandbox::Call("publish_resources", {{L"library", sandbox::Blob(Contents(BuildFile(L"bin\\QELResource.dll")))}});
    ASSERT_TRUE(CLocaleManager::GetInstance().Initialize(L"JP", CLocaleManager::Source::Published));
    ASSERT_EQ(CLocaleManager::GetInstance().GetRegion(), Region::Japan);
}

std::vector<JsonValue> GameTest::AwaitJournal(size_t count)
{
    std::vector<JsonValue> events;
    EXPECT_TRUE(WaitUntil([&] {
        // Each poll reads the whole journal again, so the events of the last poll must go or
        // they'd count twice.
        events.clear();

        // Shared, or the game couldn't write while we look.
        File file = File::Open(L"C:\\SampleGameJournal.jsonl", File::Mode::ReadShared);
        Bytes journal(64 * kKiB);
        journal.resize(file.Read(journal).value_or(0));
        for (const std::string_view line : Split(AsText(journal), '\n'))
        {
            if (const std::optional<JsonValue> event = JsonValue::Parse(line))
                events.push_back(*event);
        }
        return events.size() >= count;
    }));
    EXPECT_EQ(events.size(), count);
    // On a mismatch the caller's index still holds: one event of two leaves [1] a default value.
    events.resize(count);
    return events;
}

} // namespace qel::test
