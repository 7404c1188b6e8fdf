#pragma once

// The work behind the provider's slots. All of it needs the resource library loaded.

#include "games/game.h"

namespace qel::provider {

/// Also makes the game's registry root the current one.
std::optional<CGame> LoadGame(uint32_t game_code, GameInfoSource source = GameInfoSource::Publisher);

/// The registered download folder, else the default one.
std::wstring FindDownloadFolder();

/// Where the current release of the game is downloaded to. Asks the server, until `cancel` (if any) is set. Empty when
/// it can't be asked.
std::wstring FindInstallWorkFolder(const CGame& game, HANDLE cancel = nullptr);

/// Empty when there is no safe folder to install into. `install_root` may be null.
std::optional<InstallParams> MakeInstallParams(const CGame& game, const wchar_t* install_root);

/// These two run the job that the caller has begun, on the calling thread. An install that drops the earlier download
/// of the release asks the server for the release's time first, until the job is cancelled.
void InstallGame(const CGame& game, const InstallParams& params, bool drop_earlier_download);
bool PatchGame(uint32_t game_code);

} // namespace qel::provider
