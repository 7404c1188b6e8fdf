#include "engine/managers/install_manager.h"

#include "engine/install/launcher_files.h"
#include "engine/job/job_progress.h"
#include "engine/managers/phased_install_manager.h"
#include "engine/managers/rfm_install_manager.h"
#include "engine/managers/vesk_install_manager.h"
#include "engine/update/module_updater.h"
#include "foundation/base/com.h"
#include "foundation/base/thread.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/registry/registry.h"
#include "foundation/registry/registry_journal.h"
#include "foundation/system/os_version.h"
#include "games/custom_scheme.h"
#include "games/game_shortcuts.h"
#include "games/launcher_environment.h"
#include "games/special_games.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/core_report.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

CQELLogReporter& Reporter()
{
    return CQELLogReporter::GetInstance();
}

void ReportWindowShown()
{
    constexpr std::pair<Step, Step> kNextSteps[] = {
        {Step::InstallBegun, Step::InstallWindowShown},
        {Step::ExplicitInstallBegun, Step::ExplicitInstallWindowShown},
        {Step::SetupBegun, Step::SetupWindowShown},
    };
    const Step step = Reporter().GetStep();
    for (const auto& [begun, shown] : kNextSteps)
    {
        if (step == begun)
            Reporter().SetStepInBackground(shown);
    }
}

void RegisterUrlScheme()
{
    if (const CCustomScheme scheme; !scheme.IsRegistered())
        scheme.Register(IsNativeX64() ? L"QEL64.exe" : kHostFileName);
}

} // namespace

std::shared_ptr<InstallManager> InstallManager::Create(const CGame& game, const InstallParams& params,
                                                       InstallPromptInterface* prompts)
{
    switch (params.install_type)
    {
    case InstallType::Web:
    case InstallType::LocalPackage:
    case InstallType::WebVariant:
    case InstallType::ManualPatch:
    case InstallType::LocalVariant:
    case InstallType::GridDownload:
        return std::make_shared<PhasedInstallManager>(game, params, prompts);
    case InstallType::ObjectManifest:
        return std::make_shared<RFMInstallManger>(game, params, prompts);
    case InstallType::EngineFromWeb:
    case InstallType::EngineFromPackage:
        return std::make_shared<VeskInstallManager>(game, params, prompts);
    default:
        return nullptr;
    }
}

InstallManager::InstallManager(const CGame& game, const InstallParams& params, InstallPromptInterface* prompts)
    : game_(game), params_(params), prompts_(prompts)
{
}

bool InstallManager::IsLocalInstall() const
{
    using enum InstallType;
    const InstallType type = params_.install_type;
    return type != Web && type != WebVariant && type != EngineFromWeb && type != GridDownload;
}

bool InstallManager::InstallsLauncher() const
{
    return IsLocalInstall() || params_.install_type == InstallType::WebVariant;
}

bool InstallManager::Init()
{
    if (!InstallsLauncher() || LoadString(Text::SharedInstallSwitch).empty())
        return true;
    if (RegSetValueByPath(MakeSharedKeyPath(LoadString(Text::CompanyName)), {}, params_.shared_root_folder))
        return true;

    const DWORD error = GetLastError();
    Reporter().RefreshElapsedSeconds();
    return Settle(Failure{.detail = error,
                          .result = ErrorResult::WriteSharedRoot,
                          .stage = Reporter().GetStage(),
                          .code = ErrorCode::Install});
}

bool InstallManager::UseDefaultFolder()
{
    // As the folder window would have found: a game without a folder of its own has nowhere to go.
    const std::optional<std::wstring> folder = game_.GetInstallPath();
    if (!folder && game_.GameCode() != 0)
        return Settle(CQELLogReporter::GetInstance().InCurrentStage(
            {.result = ErrorResult::BadParameter, .code = ErrorCode::Install}));
    if (!folder)
        return false;

    // Without a window, nobody can say yes to deleting what is in the folder: the install goes in beside it.
    params_.install_folder = *folder;
    if (params_.delete_target && !ListFolder(*folder).empty())
    {
        Log(L"The install folder is kept, since it holds files : %s", *folder);
        params_.delete_target = false;
    }
    return true;
}

SetupRequest InstallManager::MakeSetupRequest(SizesToCome sizes) const
{
    const InstallType type = params_.install_type;
    return {.install_type = type,
            .is_local = IsLocalInstall(),
            .delete_allowed = params_.delete_target && type != InstallType::ManualPatch,
            .sizes = std::move(sizes),
            .download_folder = params_.download_folder};
}

bool InstallManager::RunInstall(const std::wstring& panel_address, InstallFrameMode mode, LaunchOffer offer)
{
    const CQELGameInfo& info = game_.Info();
    launch_offered_ =
        offer == LaunchOffer::Always || (IsLocalInstall() && params_.install_type != InstallType::ManualPatch &&
                                         info.Has(GameFlag::ExecuteAfterLocalInstall));
    ReportWindowShown();

    if (!prompts_)
    {
        RunWithCom();
        return Succeeded();
    }

    RunBesideWindow({.mode = mode,
                     .panel_address = panel_address,
                     .panel_width = info.install_panel_image_width,
                     .panel_height = info.install_panel_image_height,
                     .show_failure = mode != InstallFrameMode::Mini || game_.GameCode() != kCompanionGameCode});
    return Succeeded();
}

void InstallManager::MarkCancelled()
{
    third_party_installer_.Cancel();
    cancelled_.Set();
}

std::optional<std::wstring> InstallManager::TakeQuestion()
{
    const std::scoped_lock held(question_lock_);
    return std::exchange(question_, std::nullopt);
}

void InstallManager::AnswerQuestion(bool yes)
{
    const std::scoped_lock held(question_lock_);
    answer_ = yes;
    answered_.Set();
}

std::optional<bool> InstallManager::AskThroughWindow(const std::wstring& question)
{
    if (!prompts_)
        return std::nullopt;
    {
        const std::scoped_lock held(question_lock_);
        question_ = question;
        answer_.reset();
        answered_.Reset();
    }

    const std::optional<size_t> woken = WaitForAny({cancelled_.Handle(), answered_.Handle()});
    const std::scoped_lock held(question_lock_);
    question_.reset(); // a question that nobody has taken yet is no longer asked
    return woken == 1 ? answer_ : std::nullopt;
}

void InstallManager::ShowWhatWaits()
{
    std::function<void()> show;
    {
        const std::scoped_lock held(question_lock_);
        show = std::exchange(to_show_, nullptr);
    }
    if (!show)
        return;
    show();
    shown_.Set();
}

bool InstallManager::ShowThroughWindow(std::function<void()> show)
{
    if (!prompts_)
        return false;
    {
        const std::scoped_lock held(question_lock_);
        to_show_ = std::move(show);
        shown_.Reset();
    }

    if (WaitForAny({cancelled_.Handle(), shown_.Handle()}) == 1)
        return true;
    {
        const std::scoped_lock held(question_lock_);
        if (std::exchange(to_show_, nullptr))
            return false; // nobody had taken it
    }
    // The window has it in hand, with what this frame holds: its end is waited for all the same.
    shown_.Wait();
    return true;
}

void InstallManager::RunWithCom()
{
    // Either way the install ends, for the window waits for that.
    if (const ComApartment apartment; apartment)
        Install();
    else
        Fail({.detail = static_cast<uint32_t>(CO_E_NOTINITIALIZED),
              .result = ErrorResult::StartProgram,
              .stage = Stage::Starting});
}

void InstallManager::RunBesideWindow(const InstallFrame& frame)
{
    Thread worker;
    if (!worker.Start([this] { RunWithCom(); }))
        Fail({.detail = GetLastError(), .result = ErrorResult::StartProgram, .stage = Stage::Starting});

    const auto tell_companion = [&worker](void (CompanionLink::*tell)(HANDLE)) {
        if (worker.Handle() && IsCompanionConnected())
            (Companion().*tell)(worker.Handle());
    };
    tell_companion(&CompanionLink::RegisterWorker);
    prompts_->ShowInstall(*this, frame);
    tell_companion(&CompanionLink::UnregisterWorker);
}

bool InstallManager::InstallPreliminaries()
{
    if (IsCancelled())
        return false;

    game_.CreateDesktopShortcut();
    const std::wstring& prerequisites = game_.Info().thirdparty_install_text;
    if (!prerequisites.empty() && !InstallPrerequisites(prerequisites))
        return false;
    return !InstallsLauncher() || InstallLauncher();
}

bool InstallManager::InstallPrerequisites(const std::wstring& list)
{
    phase_ = InstallPhase::Prerequisites;
    Reporter().SetProgress(Stage::InstallingPrerequisites);

    qellib::ThirdPartyInstaller& installer = third_party_installer_;
    const bool installed = installer.ParseInstallList(list) && installer.InstallByExecuting();
    for (const std::wstring& line : installer.GetLogLines())
        Log(L"%s", line);
    if (installed)
        return true;

    if (IsCancelled())
        Reporter().RefreshElapsedSeconds();
    else
        Fail({.what = installer.GetErrorText(),
              .detail = installer.GetSubCode(),
              .result = installer.GetCode(),
              .stage = Stage::InstallingPrerequisites});
    return false;
}

/// True when the install goes on to the game.
bool InstallManager::InstallLauncher()
{
    Reporter().SetProgress(Stage::InstallingLauncher);
    Failure error;
    const bool installed = InstallLauncherFiles(params_, error);
    SetLastInstallError(error);

    const bool has_game = params_.game_code != 0;
    if (!installed)
    {
        // A game that is all in its package can do without the launcher's files.
        Log(L"Cannot Load Resource");
        if (has_game && params_.install_type != InstallType::WebVariant)
            return true;
        Fail();
        return false;
    }

    if (const std::optional<std::wstring> data_folder = GetLauncherDataFolder())
        ModuleUpdater(LoadString(Text::UpdateListUrl), *data_folder).UpdateWebViewPack();

    if (!LoadString(Text::LauncherName).empty())
        RegisterLauncherUninstallEntry();
    RegisterUrlScheme();
    if (has_game)
        return true;

    Reporter().SetProgress(Stage::InstallFinished);
    Reporter().RefreshElapsedSeconds();
    phase_ = InstallPhase::Completed;
    return false;
}

bool InstallManager::RegisterGame()
{
    // A failure takes back only what this install wrote: the records of an earlier install, or of another program
    // whose key has the same name, stay.
    RegistryJournal journal;
    if (std::optional<Failure> error = WriteGameRecords(journal))
    {
        SetLastInstallError(std::move(*error));
        journal.Rollback();
        return false;
    }

    game_.CreateShortcuts();
    if (game_.Info().Has(GameFlag::InstallMainShortcut))
        CreateHomepageShortcut();
    return true;
}

std::optional<Failure> InstallManager::WriteGameRecords(RegistryJournal& journal) const
{
    if (!game_.RegisterGameInfo(params_, &journal))
        return Failure{.detail = GetLastError(), .result = ErrorResult::WriteRegistry, .stage = Stage::RegisteringGame};

    if (game_.Info().Has(GameFlag::UseQelUninstall))
    {
        if (std::wstring text; !CopyLauncherModules(params_, &text))
        {
            Log(L"%s", text);
            return Failure{
                .detail = GetLastError(), .result = ErrorResult::CopyLauncherFiles, .stage = Stage::CopyingLauncher};
        }
        if (!game_.RegisterUninstaller(params_, &journal))
            return Failure{.detail = GetLastError(),
                           .result = ErrorResult::RegisterUninstaller,
                           .stage = Stage::RegisteringUninstaller};
    }

    // What went wrong before may be why the game isn't there.
    if (!game_.IsGameInstalled())
        return Failure{
            .detail = LastError().detail, .result = ErrorResult::NotInstalled, .stage = Stage::InstallFailed};
    return std::nullopt;
}

void InstallManager::InstallCompanionApp() const
{
    SendCoreReport(game_.GameCode(), L"installwithvint");
    RunSelf(Format(L"-mode:install -game:%u:0 -locale:KR -stealth", kCompanionGameCode),
            {.wait = true, .prompts = prompts_});
}

void InstallManager::Complete()
{
    if (params_.install_companion)
    {
        phase_ = InstallPhase::CompanionApp;
        InstallCompanionApp();
        companion_installed_ = IsVintInstalled();
    }

    Reporter().SetProgress(Stage::InstallFinished);
    game_.WriteReinstallVersion();
    game_.WriteEmergencyPatchVersion();
    Reporter().RefreshElapsedSeconds();
    phase_ = InstallPhase::Completed;
}

void InstallManager::Fail(Failure error)
{
    SetLastInstallError(std::move(error));
    Fail();
}

void InstallManager::Fail()
{
    Reporter().SetProgress(LastError().stage);
    Settle(AsReported(LastError(), ErrorCode::Install, IsLocalInstall()));
    Reporter().RefreshElapsedSeconds();

    // Last, since the window shows the install's failure as soon as it sees this.
    phase_ = InstallPhase::Failed;
}

bool InstallManager::Settle(const Outcome& outcome)
{
    if (!outcome.IsFailed())
        return outcome.IsDone();

    // Logged as the reporter did when it was told, since the text names the part that failed.
    if (!outcome.Why().what.empty())
        Log(L"%s", outcome.Why().what);
    {
        const std::scoped_lock lock(error_lock_);
        failure_ = outcome.Why();
    }
    return false;
}

void InstallManager::RecordTold(Failure told)
{
    const std::scoped_lock lock(error_lock_);
    failure_ = std::move(told);
}

Outcome InstallManager::GetOutcome() const
{
    if (Succeeded())
        return Outcome::Done();
    const std::scoped_lock lock(error_lock_);
    return failure_ ? Outcome(*failure_) : Outcome::Ended();
}

Failure InstallManager::LastError() const
{
    const std::scoped_lock lock(error_lock_);
    return last_error_;
}

void InstallManager::SetLastInstallError(Failure error)
{
    const std::scoped_lock lock(error_lock_);
    last_error_ = std::move(error);
}

uint32_t InstallManager::ProgressCap() const
{
    return params_.install_companion ? kAlmostFullPermille : kFullPermille;
}

} // namespace qel
