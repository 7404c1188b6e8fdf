#include "app/flows/flow_steps.h"
#include "app/qel_main.h"
#include "engine/install/install_manager.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/security/security.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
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

bool CQELMain::RunSetup()
{
    // A setup program shows the game's pages under a name of its own, which is of no use afterwards.
    const std::wstring program = GetFileName(GetProgramPath());
    const bool emulated = options_.game_code != 0 && SetBrowserEmulation(program);
    const ScopeExit forget_program([&] {
        if (emulated)
            RemoveBrowserEmulation(program);
    });

    if (options_.setup->flags & setup_flag::kManualPatch)
        return RunSetupManualPatch();
    if (options_.game_code != 0 && game_.IsGameInstalled() && !ConfirmUninstall())
        return false;
    return options_.setup->flags & setup_flag::kWebInstall ? RunSetupInstall() : RunSetupMode();
}

bool CQELMain::RunSetupMode()
{
    reporter_.SetStepInBackground(kSetupSteps.begun, Stage::Starting);
    if (!InstallGame())
        return ReportStopped(kSetupSteps);

    reporter_.SetStep(kSetupSteps.done);
    if (const std::optional<bool> started = OfferStartAfterSetup())
        ReportStart(*started, kSetupSteps);
    if (options_.game_code != 0 && !LoadString(Text::SharedInstallSwitch).empty())
        KeepGameInformation(options_.game_code);
    return true;
}

bool CQELMain::RunSetupInstall()
{
    if (!InstallGame())
        return false;

    if (OfferStartAfterSetup() == false && reporter_.HasError())
        ShowErrorSummary();
    return true;
}

bool CQELMain::RunSetupManualPatch()
{
    InstallParams params = FillInstallParams();
    params.delete_target = false;
    params.registry_root_key = game_.Info().registry_root_key;

    const std::shared_ptr<InstallManager> manager = MakeInstallManager(params, &prompts_);
    if (!manager)
    {
        ShowErrorSummary();
        return false;
    }
    return manager->RunInstall(game_.GetPanelImageUrl(options_.serial_text, options_.sid, PanelKind::Install),
                               PlainFrameMode(), LaunchOffer::IfGameAsks);
}

/// Whether the game was started; empty when that wasn't tried.
std::optional<bool> CQELMain::OfferStartAfterSetup()
{
    if (!game_.Info().Has(GameFlag::ExecuteAfterLocalInstall) || !CheckGameMaintenance() ||
        LoadString(Text::StartAfterSetupQuestion).empty() ||
        prompts_.ShowText(Text::StartAfterSetupQuestion, Buttons::OkCancel, Look::Plain) != Answer::Confirm)
        return std::nullopt;
    return game_.ExecuteGame(MakeLaunchArguments({}));
}

} // namespace qel
