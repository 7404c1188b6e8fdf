#include "engine/managers/vesk_install_manager.h"

#include "engine/install/cab_info.h"
#include "engine/install/install_size.h"
#include "engine/install/installer.h"
#include "engine/job/job_progress.h"
#include "foundation/base/scope_exit.h"
#include "foundation/base/thread.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "services/report/log_reporter.h"

#include <algorithm>

namespace qel {
namespace {

constexpr wchar_t kEngineName[] = L"kelvane.dll";
constexpr uint64_t kMaxCopiedLogSize = kMiB;
constexpr Milliseconds kCancelRepeatInterval = 50ms;

CQELLogReporter& Reporter()
{
    return CQELLogReporter::GetInstance();
}

/// Empty when it can't be read, which the engine will then complain of.
std::wstring ReadPackageText(const InstallParams& params)
{
    const SetupValues& values = params.setup_values;
    File package = File::Open(params.setup_package_path, File::Mode::Read);
    if (!package || values.list_length == 0)
        return {};
    return ReadEmbeddedText(package, values.list_offset, values.list_length).value_or(std::wstring());
}

} // namespace

VeskInstallManager::VeskInstallManager(const CGame& game, const InstallParams& params, InstallPromptInterface* prompts)
    : InstallManager(game, params, prompts),
      installer_(kelvane::VeskInstaller::Create(IsLocalInstall() ? EngineMode::Local : EngineMode::Web))
{
}

VeskInstallManager::~VeskInstallManager()
{
    // The engine may hold its log open for as long as it lives.
    installer_.reset();
    if (!engine_log_path_.empty())
        RemoveFile(engine_log_path_);
}

bool VeskInstallManager::Init()
{
    if (!InstallManager::Init())
        return false;

    const kelvane::EngineSetup setup = MakeEngineSetup();
    engine_log_path_ = setup.log_path;

    std::wstring error_text;
    if (installer_->Initialize(setup, error_text))
    {
        Log(L"Vesk dll path : %s", setup.dll_path);
        Log(L"Vesk init complete");
        return true;
    }

    Log(L"%s", error_text);
    if (SetEngineError(Stage::Starting))
        Settle(AsReported(LastError(), ErrorCode::Install, IsLocalInstall()));
    Reporter().RefreshElapsedSeconds();
    return false;
}

kelvane::EngineSetup VeskInstallManager::MakeEngineSetup() const
{
    // A package brings its engine along. For the web it is downloaded into the data folder, and kept up to date only
    // there, so no copy elsewhere is taken in its place.
    const std::wstring own_folder = GetParentFolder(GetThisModulePath());
    const std::wstring folder = IsLocalInstall() ? own_folder : GetLauncherDataFolder().value_or(own_folder);

    return {.dll_path = JoinPath(folder, kEngineName),
            .game_code = game_.GameCode(),
            .setup_url = game_.Info().setup_file_url,
            .folder = folder,
            .log_path = JoinPath(folder, L"vesk.log"),
            .package_text = IsLocalInstall() ? ReadPackageText(params_) : std::wstring()};
}

bool VeskInstallManager::Prepare()
{
    if (!prompts_)
        return UseDefaultFolder();

    SetupManager setup(MakeSetupRequest(SizesToCome({.required_bytes = WithSpaceMargin(installer_->GetInstallSize())})),
                       game_, *prompts_);
    if (!Settle(setup.ConfirmTerms()))
        return false;
    if (installer_->CanResume() && TakeUpInterruptedInstall(setup))
        return true;
    if (!Settle(setup.ChooseFolders()))
        return false;

    params_.install_folder = setup.State().install_path;
    params_.install_companion = setup.State().companion_option;
    return true;
}

bool VeskInstallManager::TakeUpInterruptedInstall(SetupManager& setup)
{
    const std::optional<std::wstring> folder = installer_->GetResumePath();
    resumed_ = folder && IsAbsolutePath(*folder) && setup.OfferEngineResume(*folder, installer_->GetResumeSize());
    if (!resumed_)
    {
        installer_->ClearResume();
        return false;
    }

    params_.install_folder = *folder;
    params_.install_companion = false;
    return true;
}

bool VeskInstallManager::Cancel()
{
    MarkCancelled();
    cancel_requested_.Set();
    return installer_->Cancel() != 0;
}

InstallProgress VeskInstallManager::GetProgress() const
{
    const EngineProgress engine = installer_->GetProgress();
    const uint32_t permille = InterpolateProgress(0, ProgressCap(), engine.done_bytes, engine.total_bytes);
    return {engine.total_bytes, engine.done_bytes, permille / kPermillePerPercent, permille, Stage::Installing};
}

void VeskInstallManager::Install()
{
    if (!InstallPreliminaries())
        return;
    if (params_.install_folder.empty())
        return Fail({.result = ErrorResult::BadParameter, .stage = Stage::Starting});

    Reporter().SetProgress(Stage::Installing);
    SetPhase(InstallPhase::Installing);
    if (!resumed_ && !IsCancelled())
        DeleteRootPath();
    if (IsCancelled())
        return Reporter().RefreshElapsedSeconds();

    const bool installed = RunEngine();

    // Before the phase changes: the window then sends the report that is to carry them.
    Reporter().SetDownloadStatistics(ProgressInfo(installer_->GetStatistics()).MakeReport());

    if (installed && RegisterGame())
        Complete();
    else if (installed || SetEngineError(Stage::Installing))
        Fail();
    else
        Reporter().RefreshElapsedSeconds();
}

bool VeskInstallManager::RunEngine()
{
    // An engine may forget a cancel that comes just before its work begins, so it is told until it has returned.
    const Event returned;
    Thread reminder;
    const ScopeExit end_reminder([&returned] { returned.Set(); });
    const bool reminds = reminder.Start([&] {
        WaitForAny({returned.Handle(), cancel_requested_.Handle()});
        while (!returned.Wait(kCancelRepeatInterval))
            installer_->Cancel();
    });
    if (!reminds)
        Log(L"Cannot watch for a cancel : %u", GetLastError());

    return resumed_ ? installer_->Resume() : installer_->Install(params_.install_folder, params_.setup_package_path);
}

void VeskInstallManager::DeleteRootPath() const
{
    if (!params_.delete_target)
        return;

    Log(L"Delete RootPath : %s", params_.install_folder);
    if (!EmptyInstallFolder(params_, engine_log_path_))
        Log(L"RootPath is kept : it holds the package or the download folder");
}

bool VeskInstallManager::SetEngineError(Stage stage)
{
    const EngineError error = installer_->GetLastError();
    const bool is_error = error.state != EngineState::Cancelled;
    if (is_error)
    {
        const uint64_t both = uint64_t{error.detail} << 32 | static_cast<uint32_t>(error.code);
        const uint64_t sub_code = error.state == EngineState::DiskFull ? ERROR_DISK_FULL : both;
        SetLastInstallError({.detail = sub_code, .result = ErrorResult::InstallerEngine, .stage = stage});
        Log(L"Vesk Error Code : %u - %u - %d", HIWORD(error.detail), LOWORD(error.detail), error.code);
    }
    CopyEngineLog();
    return is_error;
}

void VeskInstallManager::CopyEngineLog() const
{
    // Of a long log it is the end that tells what went wrong.
    File file = File::Open(engine_log_path_, File::Mode::ReadShared);
    const uint64_t size = file.Size().value_or(0);
    Bytes tail(static_cast<size_t>(std::min(size, kMaxCopiedLogSize)));
    if (!file.ReadAt(size - tail.size(), tail))
        return;

    const std::wstring text = FromCodePage(AsText(tail), CP_ACP);
    for (const std::wstring_view line : SplitNonEmpty(text, L"\r\n"))
        Log(L"%s", UpToTerminator(line));
}

} // namespace qel
