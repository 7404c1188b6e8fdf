#pragma once

#include "foundation/base/tick_counter.h"

#include <string>

namespace qel {

/// The publisher's answer to "may this game be started now?".
struct GameMaintenanceInfo
{
    /// 0 while there is no answer.
    uint32_t game_code = 0;
    bool available = true;

    /// Filled only for a game that is not available.
    std::wstring start_time;
    std::wstring end_time;
    std::wstring reason;
    std::wstring link;
};

/// Keeps the last maintenance answer for one game. Without an answer a game counts as available.
class GameMaintenance
{
public:
    /// Asks the web API, unless an answer for this game is less than a minute old. Only Korea asks at all.
    bool IsAvailable(uint32_t game_code);

    const GameMaintenanceInfo& GetInfo() const { return info_; }

    /// Replaces the answer. False, leaving none, unless all its members are there.
    bool ParseJson(std::wstring_view text);

    /// Takes the answer that came with a game's information; its minute starts now.
    void Adopt(std::wstring_view text);

private:
    bool Query(uint32_t game_code);

    GameMaintenanceInfo info_;
    CTickCounter age_;
};

} // namespace qel
