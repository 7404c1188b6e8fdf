#include "app/flows/install_flow.h"

#include "app/flows/game_start.h"
#include "engine/job/job_error.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/machine/machine_key_file.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "games/special_games.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

InstallType TypeOfPackage(uint32_t flags)
{
    if (flags & setup_flag::kManualPatch)
        return InstallType::ManualPatch;
    if (flags & setup_flag::kSeparateParts)
        return InstallType::LocalVariant;
    return flags & setup_flag::kEngine ? InstallType::EngineFromPackage : InstallType::LocalPackage;
}

InstallType TypeOfLocation(std::wstring_view location, InstallType otherwise)
{
    const std::wstring extension = GetExtension(location);
    if (EqualsNoCase(extension, L".vesk"))
        return InstallType::EngineFromWeb;
    return EqualsNoCase(extension, L".vlm") ? InstallType::GridDownload : otherwise;
}

/// Where the content comes from: the manifests, a package of the setup program, or a web location.
void FillSource(InstallParams& params, const RunContext& run)
{
    const CQELGameInfo& info = run.game.Info();
    const std::optional<SetupBlock>& setup = run.options.setup;
    if (run.UsesManifests())
    {
        params.install_type = InstallType::ObjectManifest;
        params.download_locations = info.setup_file_url;
    }
    else if (setup && !(setup->flags & setup_flag::kWebInstall))
    {
        params.install_type = TypeOfPackage(setup->flags);
        params.locale_value = setup->option_word;
        params.setup_values = {setup->list_offset, setup->list_length, setup->first_part_offset};
    }
    else
    {
        params.install_type = TypeOfLocation(info.setup_file_url, setup ? InstallType::WebVariant : InstallType::Web);
        params.locale_value = CLocaleManager::GetInstance().GetLocale().value;
        params.download_type = run.download_type;
        params.download_locations = info.setup_file_url;
    }
}

} // namespace

Outcome InstallFlow::Run()
{
    const RunOptions& options = run_.options;
    if (run_.game.Info().Has(GameFlag::UseQelUninstall) && options.game_code != 0 && run_.game.IsGameInstalled())
    {
        if (Outcome uninstalled = ConfirmUninstall(run_); !uninstalled.IsDone())
            return uninstalled;
    }

    const FlowSteps& steps = options.explicit_install ? kExplicitInstallSteps : kInstallSteps;
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStepInBackground(steps.begun, Stage::Starting);
    Installed installed = Install();
    if (!installed.end.outcome.IsDone())
        return ReportStopped(run_, steps, std::move(installed.end));

    reporter.SetStep(steps.done);
    if (!installed.launch_accepted)
        reporter.SetStep(options.explicit_install ? Step::ExplicitInstallDoneWithoutLaunch
                                                  : Step::InstallDoneWithoutLaunch);
    else if (!options.restore_requested)
        StartAfterMaintenanceGate(run_, steps);
    else if (PassesMaintenanceGate(run_, steps) && run_.RestartSelf())
        return Outcome::HandedOver();
    return Outcome::Done();
}

InstallFlow::Installed InstallFlow::Install()
{
    Log(L"Install Start");
    EndCallerProcess(run_.options.process_id);
    if (run_.options.setup && IsKorea() && CZrMachineKeyFile::ReadMachineKey() == 0)
        CZrMachineKeyFile::Create();
    if (!run_.game.CheckSystemRequirements(run_.options.stealth ? nullptr : &run_.prompts.spec_warnings))
        return {{Outcome::Ended()}};

    CQELLogReporter::GetInstance().SetProgress(Stage::Starting);
    const InstallParams params = FillParams();
    PanelPage page = ResolvePanelLink(run_, PanelKind::Install);

    std::optional<Failure> failure;
    const std::shared_ptr<InstallManager> manager = MakeManager(params, failure);
    if (!manager)
        return {{std::move(*failure)}};
    if (!manager->Prepare())
        return {{manager->GetOutcome()}}; // no window has shown yet: the player gave up, or the summary tells why
    return RunManager(*manager, std::move(page));
}

InstallFlow::Installed InstallFlow::RunManager(InstallManager& manager, PanelPage page)
{
    const std::wstring address = page.address;
    const InstallFrameMode mode = page.web_view_only ? InstallFrameMode::WebViewOnly : PlainFrameMode();
    prompts_.SetPage(std::move(page));
    const bool installed = manager.RunInstall(
        address, mode, run_.options.explicit_install ? LaunchOffer::IfGameAsks : LaunchOffer::Always);
    if (run_.UsesManifests())
        KeepManifestAfterInstall(manager);
    if (!installed)
        return {{manager.GetOutcome(), Shown::Already}};

    if (manager.CompanionInstalled())
        LaunchThroughCompanion();
    return {{Outcome::Done()}, manager.LaunchAccepted()};
}

InstallParams InstallFlow::FillParams() const
{
    const CQELGameInfo& info = run_.game.Info();
    const RunOptions& options = run_.options;
    InstallParams params;
    params.game_code = options.game_code;
    params.game_id = info.game_id;
    params.channel = info.channel;
    params.use_qel_uninstall = info.Has(GameFlag::UseQelUninstall);
    params.delete_target = !info.Has(GameFlag::NotDeleteTargetPath);
    params.shortcut_target = info.shortcut_default_target;
    params.language = LoadString(Text::LocaleCode);
    params.setup_package_path = options.setup_path;
    params.download_folder = run_.settled.download_folder;
    params.shared_root_folder = GetSharedRootOrDefault(LoadString(Text::CompanyName)).value_or(std::wstring());
    if (run_.UsesManifests())
        params.manifest_pair = &run_.manifests;
    FillSource(params, run_);
    return params;
}

WorkEnd InstallFlow::InstallPrepared(const InstallParams& params, PanelPage page, LaunchOffer offer,
                                     InstallWindows windows)
{
    std::optional<Failure> failure;
    const std::shared_ptr<InstallManager> manager = MakeManager(params, failure, windows);
    if (!manager)
        return {std::move(*failure)};
    const std::wstring address = page.address;
    prompts_.SetPage(std::move(page));
    manager->RunInstall(address, PlainFrameMode(), offer);
    return {manager->GetOutcome(), Shown::Already};
}

std::shared_ptr<InstallManager> InstallFlow::MakeManager(const InstallParams& params, std::optional<Failure>& failure,
                                                         InstallWindows windows)
{
    if (params.shared_root_folder.empty())
    {
        failure = RunFailure(ErrorCode::Install, ErrorResult::SharedRootNotFound, GetLastError());
        CQELLogReporter::GetInstance().RefreshElapsedSeconds();
        return nullptr;
    }

    std::shared_ptr<InstallManager> manager = InstallManager::Create(run_.game, params, Prompts(windows));
    if (!manager)
        failure = RunFailure(ErrorCode::Install, ErrorResult::BadParameter);
    else if (!manager->Init())
        failure = manager->GetOutcome().Why();
    return failure ? nullptr : manager;
}

InstallPromptInterface* InstallFlow::Prompts(InstallWindows windows)
{
    return run_.options.stealth && windows == InstallWindows::AsAsked ? nullptr : &prompts_;
}

InstallFrameMode InstallFlow::PlainFrameMode() const
{
    return run_.options.mini ? InstallFrameMode::Mini : InstallFrameMode::Main;
}

/// The record of a finished install lies with the game; that of an unfinished one, where the next install will look.
void InstallFlow::KeepManifestAfterInstall(const InstallManager& manager)
{
    RFMManifestPair& manifests = run_.manifests;
    const uint32_t game_code = run_.options.game_code;
    const std::optional<std::wstring> data_folder = GetLauncherDataFolder();
    if (manager.Succeeded())
    {
        if (data_folder)
            manifests.ClearStored(game_code, *data_folder);
        manifests.stored.Save(game_code, manager.Params().install_folder);
    }
    else if (data_folder)
    {
        manifests.stored.Save(game_code, *data_folder);
    }
}

void InstallFlow::LaunchThroughCompanion() const
{
    // A quote would end the value, and what follows it would be read as switches.
    const std::wstring& token = run_.settled.token.RawText();
    const bool token_is_safe = token.find_first_of(L"'\"") == token.npos;
    RunSelf(Format(L"-mode:launch -game:%u:0 -locale:KR -token:'%s' -passarg:'-gamecode:%u'", kCompanionGameCode,
                   token_is_safe ? token : std::wstring(), run_.game.GameCode()),
            {.prompts = &run_.prompts.messages});
}

} // namespace qel
