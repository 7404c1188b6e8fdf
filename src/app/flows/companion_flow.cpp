#include "app/flows/companion_flow.h"

#include "app/flows/game_start.h"
#include "app/flows/install_flow.h"
#include "app/update/extension_manager.h"
#include "engine/managers/install_manager.h"
#include "foundation/log/log.h"
#include "foundation/process/shell.h"
#include "foundation/registry/registry.h"
#include "foundation/text/format.h"
#include "games/special_games.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "services/settings/settings.h"
#include "ui/html/page_address.h"

namespace qel {
namespace {

/// What the companion app's run is: the companion app's game, told which game was asked for.
RunOptions CompanionOptions(const RunOptions& asked)
{
    RunOptions options = asked;
    options.game_code = kCompanionGameCode;
    options.pass_argument = Format(L"-gamecode:%u -launchgame", asked.game_code);

    // The caller's service value belongs to the game that was asked for, not to the companion app.
    options.service = 0;
    options.use_local_files = false;
    return options;
}

} // namespace

CompanionFlow::CompanionFlow(RunContext& run)
    : run_(run), companion_(CompanionOptions(run.options), run.prompts, run.frames, run.instance, run.restarts)
{
    companion_.settled = run.settled;
}

Outcome CompanionFlow::Run()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStep(Step::CompanionBegun);
    const std::wstring game_page = run_.game.Info().shortcut_default_target;

    reporter.SetProgress(Stage::PreChecksFailed);
    const Outcome started = InstallAndStart();
    run_.handed_over = run_.handed_over || companion_.handed_over;
    if (started.IsDone())
    {
        reporter.SetStep(Step::CompanionGameStarted);
        return started;
    }

    // The player is told below, in words of the companion app's.
    if (started.IsFailed())
        ReportFailure(run_, Step::CompanionFailed, started.Why(), Shown::Already);
    else
        reporter.SetStep(Step::CompanionNotStarted);

    // Only an address goes to the shell: a program path that merely holds one would be run.
    if (!IsWebAddress(game_page) || !ShellOpen(game_page))
    {
        run_.prompts.messages.ShowText(Text::CompanionFailed, Buttons::Ok, Look::Error);
        ShellOpen(GetSetting(Setting::GamePageUrl));
    }
    return started;
}

Outcome CompanionFlow::InstallAndStart()
{
    if (!LoadGame(companion_))
        return RunFailure(ErrorCode::Initialization, ErrorResult::None, GetLastError(),
                          L"The companion app's game information couldn't be had");
    if (!companion_.game.IsGameInstalled())
    {
        if (Outcome installed = InstallCompanion(); !installed.IsDone())
            return installed;
    }

    // The report and the companion app hear of the game start before its first check, and before a login.
    CQELLogReporter::GetInstance().SetProgress(Stage::StartingGame);
    return StartGame(companion_);
}

Outcome CompanionFlow::InstallCompanion()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetProgress(Stage::GameInfoLoaded);
    if (!ExtensionManager::Update())
        return RunFailure(ErrorCode::Install, ErrorResult::InstallerEngine, GetLastError());

    reporter.SetProgress(Stage::CheckingRequirements);
    if (!companion_.game.CheckSystemRequirements(nullptr))
        return Outcome::Ended();

    reporter.SetProgress(Stage::Installing);
    Log(L"Vint Launcher Install Start");
    InstallFlow install(companion_);
    InstallParams params = install.FillParams();
    params.install_folder = companion_.game.GetInstallPath().value_or(std::wstring());
    return PassOn(companion_, install.InstallPrepared(params, {}, LaunchOffer::Always));
}

} // namespace qel
