#include "app/flows/setup_flow.h"

#include "app/flows/game_start.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/security/security.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "ui/html/browser_emulation.h"

namespace qel {
namespace {

/// So that the game starts also while the publisher can't be reached.
void KeepGameInformation(uint32_t game_code)
{
    const std::wstring name = GameInfoFileName(game_code, 0);
    const std::optional<std::wstring> temp = GetTempFolder();
    const std::optional<std::wstring> data = GetLauncherDataFolder();
    if (temp && data && CopyFileOverwrite(JoinPath(*temp, name), JoinPath(*data, name)))
        CFileSecurity::GetInstance().ApplyToPath(JoinPath(*data, name));
}

} // namespace

Outcome SetupFlow::Run()
{
    // A setup program shows the game's pages under a name of its own, which is of no use afterwards.
    const std::wstring program = GetFileName(GetProgramPath());
    const uint32_t game_code = run_.options.game_code;
    const bool emulated = game_code != 0 && SetBrowserEmulation(program);
    const ScopeExit forget_program([&] {
        if (emulated)
            RemoveBrowserEmulation(program);
    });

    const uint32_t flags = run_.options.setup->flags;
    if (flags & setup_flag::kManualPatch)
        return RunManualPatch();
    if (game_code != 0 && run_.game.IsGameInstalled())
    {
        if (Outcome uninstalled = ConfirmUninstall(run_); !uninstalled.IsDone())
            return uninstalled;
    }
    return flags & setup_flag::kWebInstall ? RunWebInstall() : RunPackageInstall();
}

Outcome SetupFlow::RunPackageInstall()
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStepInBackground(kSetupSteps.begun, Stage::Starting);
    if (InstallFlow::Installed installed = install_.Install(); !installed.end.outcome.IsDone())
        return ReportStopped(run_, kSetupSteps, std::move(installed.end));

    reporter.SetStep(kSetupSteps.done);
    if (const std::optional<Outcome> started = OfferStart())
        ReportStart(run_, kSetupSteps, *started);
    if (run_.options.game_code != 0 && !LoadString(Text::SharedInstallSwitch).empty())
        KeepGameInformation(run_.options.game_code);
    return Outcome::Done();
}

/// Reports no steps: the web install's own run does. A failure that no window has shown is told where the run ends.
Outcome SetupFlow::RunWebInstall()
{
    if (InstallFlow::Installed installed = install_.Install(); !installed.end.outcome.IsDone())
        return PassOn(run_, std::move(installed.end));

    if (const std::optional<Outcome> started = OfferStart(); started && started->IsFailed())
        TellFailure(run_, started->Why());
    return Outcome::Done();
}

Outcome SetupFlow::RunManualPatch()
{
    InstallParams params = install_.FillParams();
    params.delete_target = false;
    params.registry_root_key = run_.game.Info().registry_root_key;

    const CQELGameInfo& info = run_.game.Info();
    const PanelPage page{run_.game.GetPanelImageUrl(run_.options.serial_text, run_.settled.sid, PanelKind::Install),
                         {info.install_panel_image_width, info.install_panel_image_height}};
    return PassOn(run_, install_.InstallPrepared(params, page, LaunchOffer::IfGameAsks, InstallWindows::Always));
}

std::optional<Outcome> SetupFlow::OfferStart()
{
    if (!run_.game.Info().Has(GameFlag::ExecuteAfterLocalInstall) || !CheckGameMaintenance(run_) ||
        LoadString(Text::StartAfterSetupQuestion).empty() ||
        run_.prompts.messages.ShowText(Text::StartAfterSetupQuestion, Buttons::OkCancel, Look::Plain) !=
            Answer::Confirm)
        return std::nullopt;
    return run_.game.Launch(MakeLaunchArguments(run_, {}));
}

} // namespace qel
