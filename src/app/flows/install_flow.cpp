#include "app/qel_main.h"
#include "engine/install/install_manager.h"
#include "engine/job/job_error.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/machine/machine_key_file.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "games/special_games.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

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

} // namespace

bool CQELMain::InstallGame()
{
    Log(L"Install Start");
    EndCallerProcess();
    if (options_.setup && IsKorea() && CZrMachineKeyFile::ReadMachineKey() == 0)
        CZrMachineKeyFile::Create();
    if (!game_.CheckSystemRequirements(options_.stealth ? nullptr : &prompts_))
        return false;

    reporter_.SetProgress(Stage::Starting);
    const InstallParams params = FillInstallParams();
    const PanelPage page = ResolvePanelLink(PanelKind::Install);
    game_.SetInstallPanelSize(page.size.width, page.size.height);

    const std::shared_ptr<InstallManager> manager = MakeInstallManager(params, options_.stealth ? nullptr : &prompts_);
    if (!manager || !manager->Prepare())
    {
        // A failing manager records its error; without one, there is nothing to show.
        if (reporter_.HasError())
            ShowErrorSummary();
        return false;
    }

    const bool installed =
        manager->RunInstall(page.address, page.web_view_only ? InstallFrameMode::WebViewOnly : PlainFrameMode(),
                            options_.explicit_install ? LaunchOffer::IfGameAsks : LaunchOffer::Always);
    if (UsesManifests())
        KeepManifestAfterInstall(*manager);
    if (!installed)
        return false;

    launch_after_install_ = manager->LaunchAccepted();
    if (manager->CompanionInstalled())
        LaunchThroughCompanion();
    return true;
}

InstallParams CQELMain::FillInstallParams()
{
    const CQELGameInfo& info = game_.Info();
    InstallParams params;
    params.game_code = options_.game_code;
    params.game_id = info.game_id;
    params.channel = info.channel;
    params.use_qel_uninstall = info.Has(GameFlag::UseQelUninstall);
    params.delete_target = !info.Has(GameFlag::NotDeleteTargetPath);
    params.shortcut_target = info.shortcut_default_target;
    params.language = LoadString(Text::LocaleCode);
    params.setup_package_path = options_.setup_path;
    params.download_folder = options_.download_folder;
    params.shared_root_folder = GetSharedRootOrDefault(LoadString(Text::CompanyName)).value_or(std::wstring());

    const std::optional<SetupBlock>& setup = options_.setup;
    if (UsesManifests())
    {
        params.install_type = InstallType::ObjectManifest;
        params.manifest_pair = &manifests_;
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
        params.download_type = download_type_;
        params.download_locations = info.setup_file_url;
    }
    return params;
}

/// Null, with an error recorded, when the install can't even begin.
std::shared_ptr<InstallManager> CQELMain::MakeInstallManager(const InstallParams& params,
                                                             InstallPromptInterface* prompts) const
{
    if (params.shared_root_folder.empty())
    {
        reporter_.SetError(ErrorCode::Install, ErrorResult::SharedRootNotFound, GetLastError());
        reporter_.RefreshElapsedSeconds();
        return nullptr;
    }

    std::shared_ptr<InstallManager> manager = InstallManager::Create(game_, params, prompts);
    if (!manager)
        reporter_.SetError(ErrorCode::Install, ErrorResult::BadParameter);
    return manager && manager->Init() ? manager : nullptr;
}

InstallFrameMode CQELMain::PlainFrameMode() const
{
    return options_.mini ? InstallFrameMode::Mini : InstallFrameMode::Main;
}

/// The record of a finished install lies with the game; that of an unfinished one, where the next install will look.
void CQELMain::KeepManifestAfterInstall(const InstallManager& manager)
{
    const std::optional<std::wstring> data_folder = GetLauncherDataFolder();
    if (manager.Succeeded())
    {
        if (data_folder)
            manifests_.ClearStored(options_.game_code, *data_folder);
        manifests_.stored.Save(options_.game_code, manager.Params().install_folder);
    }
    else if (data_folder)
    {
        manifests_.stored.Save(options_.game_code, *data_folder);
    }
}

void CQELMain::LaunchThroughCompanion()
{
    // A quote would end the value, and what follows it would be read as switches.
    const std::wstring& token = options_.token.RawText();
    const bool token_is_safe = token.find_first_of(L"'\"") == token.npos;
    RunSelf(Format(L"-mode:launch -game:%u:0 -locale:KR -token:'%s' -passarg:'-gamecode:%u'", kCompanionGameCode,
                   token_is_safe ? token : std::wstring(), game_.GameCode()),
            {.prompts = &prompts_});
}

} // namespace qel
