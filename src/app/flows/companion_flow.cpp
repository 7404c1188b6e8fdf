#include "app/qel_main.h"
#include "app/update/extension_manager.h"
#include "engine/install/install_manager.h"
#include "foundation/log/log.h"
#include "foundation/process/shell.h"
#include "foundation/registry/registry.h"
#include "games/special_games.h"
#include "services/locale/text_ids.h"
#include "services/settings/settings.h"
#include "ui/html/page_address.h"

namespace qel {

// The companion app is installed and started as a game of its own, and told which game the player asked for.

bool CQELMain::InstallAndLaunchThroughVint()
{
    reporter_.SetStep(Step::CompanionBegun);
    const std::wstring game_page = game_.Info().shortcut_default_target;
    options_.pass_argument = Format(L"-gamecode:%u -launchgame", std::exchange(options_.game_code, kCompanionGameCode));

    // The caller's service value belongs to the game that was asked for, not to the companion app.
    options_.service = 0;
    options_.use_local_files = false;

    reporter_.SetProgress(Stage::PreChecksFailed);
    if (LoadGame() && (game_.IsGameInstalled() || InstallCompanion()) && StartInstalledCompanion())
    {
        reporter_.SetStep(Step::CompanionGameStarted);
        return true;
    }

    reporter_.SetStep(reporter_.HasError() ? Step::CompanionFailed : Step::CompanionNotStarted);

    // Only an address goes to the shell: a program path that merely holds one would be run.
    if (!IsWebAddress(game_page) || !ShellOpen(game_page))
    {
        prompts_.ShowText(Text::CompanionFailed, Buttons::Ok, Look::Error);
        ShellOpen(GetSetting(Setting::GamePageUrl));
    }
    return false;
}

bool CQELMain::InstallCompanion()
{
    reporter_.SetProgress(Stage::GameInfoLoaded);
    if (!ExtensionManager::Update())
        return false;

    reporter_.SetProgress(Stage::CheckingRequirements);
    if (!game_.CheckSystemRequirements(nullptr))
        return false;

    reporter_.SetProgress(Stage::Installing);
    Log(L"Vint Launcher Install Start");
    InstallParams params = FillInstallParams();
    params.install_folder = game_.GetInstallPath().value_or(std::wstring());

    const std::shared_ptr<InstallManager> manager = MakeInstallManager(params, options_.stealth ? nullptr : &prompts_);
    return manager && manager->RunInstall({}, PlainFrameMode(), LaunchOffer::Always);
}

/// The report and the companion app hear of the game start before its first check, and before a login.
bool CQELMain::StartInstalledCompanion()
{
    reporter_.SetProgress(Stage::StartingGame);
    return StartGame();
}

} // namespace qel
