#include "games/special_games.h"

#include "foundation/base/enums.h"

#include <algorithm>
#include <iterator>

namespace qel {
namespace {

using enum GameQuirk;

constexpr uint32_t Bit(GameQuirk quirk)
{
    return 1u << ToNumber(quirk);
}

struct SpecialGame
{
    uint32_t game_code;
    uint32_t quirks;
};

constexpr SpecialGame kSpecialGames[] = {
    {73985, Bit(RootIsExecutableFolder)},
    {73986, Bit(RootIsExecutableFolder)},
    {74245, Bit(RootIsExecutableFolder) | Bit(RegistersExecutableFolder) | Bit(ReadsMachineId)},
    {74276, Bit(StartsFromDesktop)},
    {94224, Bit(LegacyInstallSurvivesReinstall)},
    {106534, Bit(DirectX12Executable)},
    {106536, Bit(DirectX12Executable)},
    {106537, Bit(DirectX12Executable)},
    {106541, Bit(RegistersExecutableFolder)},
    {106542, Bit(RootIsExecutableFolder) | Bit(RegistersExecutableFolder)},
    {106549, Bit(DirectX12Executable)},
    {106550, Bit(DirectX12Executable)},
    {106552, Bit(RegistersExecutableFolder)},
    {106553, Bit(RegistersExecutableFolder)},
    {106584, Bit(DirectX12Executable)},
    {126986, Bit(LegacyInstallSurvivesReinstall)},
    {127028, Bit(StartsFromDesktop)},
    {127038, Bit(LegacyInstallSurvivesReinstall)},
    {589825, Bit(RootIsExecutableFolder) | Bit(TokenHandoverFile) | Bit(LegacyEmergencyVersion)},
    {589826, Bit(RootIsExecutableFolder) | Bit(TokenHandoverFile)},
};

} // namespace

bool HasQuirk(uint32_t game_code, GameQuirk quirk)
{
    const auto game = std::ranges::find(kSpecialGames, game_code, &SpecialGame::game_code);
    return game != std::end(kSpecialGames) && (game->quirks & Bit(quirk)) != 0;
}

} // namespace qel
