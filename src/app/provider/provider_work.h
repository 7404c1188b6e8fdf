#pragma once

// The work behind the provider's slots. All of it needs the resource library loaded.

#include "games/game.h"

namespace qel::provider {

/// Also makes the game's registry root the current one.
std::optional<CGame> LoadGame(uint32_t game_code, GameInfoSource source = GameInfoSource::Publisher);

/// The registered download folder, else the default one.
std::wstring FindDownloadFolder();

/// Where the current release of the game is downloaded to. Empty when the server can't be asked.
std::wstring FindInstallWorkFolder(const CGame& game);

/// Empty when there is no safe folder to install into. `install_root` may be null.
std::optional<InstallParams> MakeInstallParams(const CGame& game, const wchar_t* install_root);

/// These two run the job that the caller has begun, on the calling thread.
void InstallGame(const InstallParams& params);
bool PatchGame(uint32_t game_code);

} // namespace qel::provider
