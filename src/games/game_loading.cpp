// CGame: where its description comes from.

#include "games/game.h"

#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/net/download.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {
namespace {

constexpr int kLoadTries = 2;
constexpr Milliseconds kRetryPause = 100ms;

/// Replaces the cache by the publisher's game information file, if there is one and it decodes.
void RefreshCacheFromFile(uint32_t game_code, uint8_t service_code, const std::wstring& cache_path)
{
    const std::wstring address_format = LoadString(Text::GameInfoFileUrl);
    if (address_format.empty())
        return;

    const std::wstring url =
        ReplaceAll(Format(address_format, game_code), GameInfoKey(game_code, 0), GameInfoKey(game_code, service_code));
    const auto decodes = [](const std::wstring& path) { return CQELGameInfo().LoadFromDataFile(path); };
    if (const Result<> result = DownloadAndReplaceFile(url, cache_path, Packing::Plain, decodes); !result)
        Log(L"GameInfoFile Download Fail - Error : %s", result.Why().what);
}

} // namespace

bool CGame::LoadGameInfo(uint32_t game_code, GameInfoSource source, uint8_t service_code)
{
    if (game_code == 0)
        return true;

    const std::wstring library = GetThisModulePath();
    if (library.empty())
    {
        Log(L"GetModulFileName fail: %d", GetLastError());
        return false;
    }
    const std::wstring cache_path = JoinPath(GetParentFolder(library), GameInfoFileName(game_code, service_code));

    bool loaded = false;
    if (source == GameInfoSource::SetupPackage)
        loaded = LoadFromSetupPackage(game_code);
    else if (source == GameInfoSource::CacheFirst && FileExists(cache_path))
        loaded = LoadFromFile(cache_path);
    else
        loaded = LoadFromPublisher(game_code, service_code, cache_path);

    if (loaded)
        SelectExecutable();
    return loaded;
}

bool CGame::LoadFromSetupPackage(uint32_t game_code)
{
    const std::optional<std::wstring> temp_folder = GetTempFolder();
    if (!temp_folder)
        return false;

    const std::wstring name = GameInfoFileName(game_code, 0);
    const std::wstring unpacked = JoinPath(*temp_folder, name);
    if (!LoadFromFile(unpacked))
        return false;

    // The launcher that this setup installs finds its first cache here. Without one it just asks the publisher.
    if (const std::optional<std::wstring> data_folder = GetLauncherDataFolder())
        (void)CopyFileOverwrite(unpacked, JoinPath(*data_folder, name));
    return true;
}

bool CGame::LoadFromFile(const std::wstring& path)
{
    if (info_.LoadFromDataFile(path))
        return true;

    Log(L"LoadFromDataFile fail");
    return false;
}

bool CGame::LoadFromPublisher(uint32_t game_code, uint8_t service_code, const std::wstring& cache_path)
{
    const bool has_api = CLocaleManager::GetInstance().GetRegion() == Region::Korea;
    for (int attempt = 0; attempt < kLoadTries; ++attempt)
    {
        if (attempt > 0)
            Sleep(ToWaitTime(kRetryPause));

        uint32_t error = 0;
        if (has_api && info_.LoadFromAPI(GameInfoKey(game_code, service_code), &error))
        {
            maintenance_.Adopt(info_.game_maintenance_text);
            info_.SaveToDataFile(cache_path);
            return true;
        }

        Log(L"LoadFromAPI Fail - Error : %u", error);
        if (info_.load_state == LoadState::NoContent)
            return false;

        RefreshCacheFromFile(game_code, service_code, cache_path);
        if (info_.LoadFromDataFile(cache_path))
            return true;
    }
    return false;
}

} // namespace qel
