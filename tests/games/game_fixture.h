#pragma once

#include "foundation/base/com.h"
#include "foundation/json/json.h"
#include "games/game.h"
#include "services/report/log_reporter.h"
#include "support/files.h"

#include <gmock/gmock.h>

namespace qel::test {

constexpr uint32_t kGameCode = 149073;
inline const std::wstring kGameKey = L"HKLM\\Software\\Zorun\\SampleGame";
inline const std::wstring kEntryKey = L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SampleGame";

/// A Korean launcher that talks to the sandbox, and the description of a game that isn't installed yet.
class GameTest : public testing::Test
{
protected:
    GameTest();

    /// The game as `info` describes it now, with its registry root resolved.
    CGame Game() const;
    InstallParams Job() const;

    /// Puts the sample game, with these settings, and a launcher into `root`, and registers it.
    CGame Install(std::string_view settings = R"({"stay": false})") const;

    /// Makes the launcher a Japanese one.
    static void MoveToJapan();

    /// Waits until the sample game has noted `count` events, and gives them.
    static std::vector<JsonValue> AwaitJournal(size_t count);

    ComApartment apartment;
    TempFolder temp;
    std::wstring root = temp / L"Games\\Sample Game";
    CQELGameInfo info;
};

} // namespace qel::test
