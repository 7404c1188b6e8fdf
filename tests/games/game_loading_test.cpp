/*
 * Checks where CGame::LoadGameInfo finds a description and when maintenance is asked about,
 * against a sandbox that plays the publisher. Publish and Serve set up the answers, Inject spoils
 * them, and Requests shows what was asked. DataFile makes the bytes of a cache or published file,
 * and LoadedName loads into a new CGame, so the name it gives tells the source. Between the loads
 * of a test, the cache file on disk carries over.
 */
#include "games/game_fixture.h"

#include "foundation/files/folders.h"
#include "games/launcher_environment.h"
#include "support/sandbox.h"

namespace qel::test {
namespace {

const std::wstring kCache = L"C:\\QEL\\149073.dat";
const std::wstring kApiPath = L"/game-info/149073";
const std::wstring kFilePath = L"/QEL/GameInfo/149073.dat";
const std::wstring kMaintenancePath = L"/game-maintenance-info/*";

class GameLoading : public GameTest
{
protected:
    static void Publish(const wchar_t* name, uint32_t channel = 0)
    {
        sandbox::Call("publish_sample_game", {{L"game_code", kGameCode}, {L"name", name}, {L"channel", channel}});
    }

    static void StartMaintenance()
    {
        sandbox::Call("start_maintenance", {{L"game_code", kGameCode}, {L"reason", L"점검"}, {L"link", L"news"}});
    }

    std::string DataFile(const wchar_t* name)
    {
        // This changes `info` for the rest of the test, and the next call overwrites the file.
        info.game_name = name;
        EXPECT_TRUE(info.SaveToDataFile(temp / L"file.dat"));
        return Contents(temp / L"file.dat");
    }

    static std::wstring LoadedName(GameInfoSource source = GameInfoSource::Publisher, uint8_t service = 0)
    {
        CGame game;
        return game.LoadGameInfo(kGameCode, source, service) ? game.Info().game_name : L"(failed)";
    }
};

TEST_F(GameLoading, PrefersTheApiThenThePublishedFileThenTheCache)
{
    Publish(L"From API");
    sandbox::Serve(kFilePath, DataFile(L"From file"));
    EXPECT_EQ(LoadedName(), L"From API");

    // The first load left "From API" in the cache, and the older name shows that the cache was
    // read.
    Publish(L"Newer");
    EXPECT_EQ(LoadedName(GameInfoSource::CacheFirst), L"From API");

    sandbox::Inject(kApiPath, L"status");
    EXPECT_EQ(LoadedName(), L"From file");

    // Nothing answers now. The cache holds "From file" because the load before replaced "From API"
    // there.
    sandbox::Inject(L"*", L"drop");
    EXPECT_EQ(LoadedName(), L"From file");
}

TEST_F(GameLoading, NoBadAnswerSpoilsTheCache)
{
    const std::string cache = DataFile(L"Cached");
    Put(kCache, cache);

    sandbox::Serve(kFilePath, "<html>Please log in to the hotel's network</html>");
    for (const std::string_view answer :
         {"", "<html>", R"({"message": "Internal error"})", R"({"game_code": 0, "game_name": "No game"})",
          R"({"game_code": "149073", "game_name": "As text"})"})
    {
        // None of these answers gives a usable game code; the last one holds it as text.
        sandbox::Serve(kApiPath, answer);
        EXPECT_EQ(LoadedName(), L"Cached") << answer;
        EXPECT_EQ(Contents(kCache), cache);
    }

    // An error status whose body holds a description, as a failing server may send.
    sandbox::Serve(kApiPath, R"({"game_code": 149073, "game_name": "From an error"})");
    for (const int status : {500, 404, 403})
    {
        sandbox::Inject(kApiPath, L"restatus", {{L"status", status}});
        EXPECT_EQ(LoadedName(), L"Cached") << status;
        EXPECT_EQ(Contents(kCache), cache);
        sandbox::ClearFaults();
    }
}

TEST_F(GameLoading, TriesTwiceUnlessThePublisherKnowsNoSuchGame)
{
    // Two faults use up both tries of one load, and there is no file or cache to fall back on.
    sandbox::Inject(kApiPath, L"status", {{L"times", 2}});
    EXPECT_EQ(LoadedName(), L"(failed)");
    EXPECT_EQ(sandbox::Requests(kApiPath).size(), 2u);

    // The game was never published, so this answer is final: one more request makes three, and the
    // cache is left unused.
    Put(kCache, DataFile(L"Cached"));
    CGame game;
    EXPECT_FALSE(game.LoadGameInfo(kGameCode));
    EXPECT_EQ(game.Info().load_state, LoadState::NoContent);
    EXPECT_EQ(sandbox::Requests(kApiPath).size(), 3u);
}

TEST_F(GameLoading, AServiceHasItsOwnKeyFileAndCache)
{
    Publish(L"Test server", 3);
    EXPECT_EQ(LoadedName(GameInfoSource::Publisher, 3), L"Test server");
    EXPECT_TRUE(Exists(L"C:\\QEL\\149073_03.dat"));
    EXPECT_FALSE(Exists(kCache));

    MoveToJapan();
    // The cache still holds "Test server", so the new name proves that the file was fetched.
    sandbox::Serve(L"/QEL/GameInfo/149073_03.dat", DataFile(L"Only Korea has the API"));
    EXPECT_EQ(LoadedName(GameInfoSource::Publisher, 3), L"Only Korea has the API");
}

TEST_F(GameLoading, ASetupPackageBringsItsOwnCopy)
{
    EXPECT_EQ(LoadedName(GameInfoSource::SetupPackage), L"(failed)");

    const std::string file = DataFile(L"Packaged");
    Put(*GetTempFolder() + L"\\149073.dat", file);
    EXPECT_EQ(LoadedName(GameInfoSource::SetupPackage), L"Packaged");
    EXPECT_EQ(Contents(*GetLauncherDataFolder() + L"\\149073.dat"), file);
    // Covers both loads: even the failed one asked the publisher nothing.
    EXPECT_TRUE(sandbox::Requests().empty());
}

TEST_F(GameLoading, TheDescriptionsMaintenanceNoticeSparesARequest)
{
    Publish(L"Game");
    StartMaintenance();
    CGame game;
    ASSERT_TRUE(game.LoadGameInfo(kGameCode));

    EXPECT_FALSE(game.Maintenance().IsAvailable(kGameCode));
    EXPECT_THAT(game.GetMaintenanceInfo(), testing::FieldsAre(kGameCode, false, L"06:00", L"10:00", L"점검", L"news"));
    EXPECT_TRUE(sandbox::Requests(kMaintenancePath).empty());

    // With the service down, another game doesn't inherit this one's maintenance.
    sandbox::Inject(kMaintenancePath, L"status");
    EXPECT_TRUE(game.Maintenance().IsAvailable(kGameCode + 1));
    EXPECT_EQ(sandbox::Requests(kMaintenancePath).size(), 1u);
}

TEST_F(GameLoading, MaintenanceNeedsAWholeAnswerAndHoldsOnlyKoreanPlayers)
{
    StartMaintenance();
    EXPECT_FALSE(GameMaintenance().IsAvailable(kGameCode));

    // This answer says unavailable, but it has no link and its texts are empty, so it doesn't hold
    // the game back.
    sandbox::Serve(L"/game-maintenance-info/7",
                   R"({"gamecode": 7, "available": false, "start_time": "", "end_time": "", "reason": ""})");
    EXPECT_TRUE(GameMaintenance().IsAvailable(7));
    {
        // It's enough that the event exists; it is never set, and it goes with its handle at the
        // brace.
        const UniqueHandle tester(CreateEventW(nullptr, TRUE, FALSE, L"Zr.Event.MakeGameAvailable"));
        EXPECT_TRUE(GameMaintenance().IsAvailable(kGameCode));
    }
    MoveToJapan();
    EXPECT_TRUE(GameMaintenance().IsAvailable(kGameCode));
    // One request each for the sample game and game 7; neither the tester's event nor Japan caused
    // another.
    EXPECT_EQ(sandbox::Requests(kMaintenancePath).size(), 2u);
}

} // namespace
} // namespace qel::test
