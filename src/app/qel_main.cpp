#include "app/qel_main.h"

#include "app/companion/vint_channel.h"
#include "app/companion/vint_communicator.h"
#include "app/machine_registration.h"
#include "app/mode_resolver.h"
#include "app/run_history.h"
#include "app/server/routes.h"
#include "app/update/font_loader.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/link_mark.h"
#include "foundation/registry/registry.h"
#include "foundation/system/machine.h"
#include "foundation/system/os_version.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "games/game_shortcuts.h"
#include "games/launcher_environment.h"
#include "games/m3vt_manager.h"
#include "games/pxu_manager.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/core_report.h"
#include "ui/html/browser_emulation.h"
#include "ui/toolkit.h"
#include "windows/frames/extra_frame.h"
#include "windows/webview/launcher_links.h"

#include <atomic>
#include <commctrl.h>

namespace qel {
namespace {

/// The report service has no room for the top byte of a game code.
constexpr uint32_t kFirstUnreportedGameCode = 1 << 24;

/// How long the page that asked for a PC-information run has to fetch its answers.
constexpr Milliseconds kPcInfoTime = 30s;

bool IsSpecialSwitchOn(const wchar_t* name)
{
    return RegQueryValueByPath(L"HKLM\\SOFTWARE\\Zorun\\QEL\\Special", name).Text() == L"on";
}

/// For what goes wrong before there is a skin or a language. Always false.
bool FailToStart(MessagePromptInterface& prompts, const wchar_t* message)
{
    prompts.ShowSystemBox(message, L"Error!", SystemBox::Error);
    return false;
}

std::wstring MakeSessionId()
{
    // The counter can't fail on any Windows that we run on.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return std::to_wstring(counter.QuadPart);
}

} // namespace

bool CQELMain::Run(std::wstring command_line, const SetupBlock* setup)
{
    static std::atomic_flag has_run;
    if (has_run.test_and_set())
        return false;

    // The command line is read on the host's thread, before the run's own starts.
    RunOptions options = ReadCommandLine(command_line, setup);

    // The host's thread may have joined any apartment; ours gets the one that windows need.
    bool succeeded = false;
    Thread application;
    if (application.Start([&] { succeeded = CQELMain(std::move(command_line), std::move(options)).ApplicationMain(); }))
        application.Join();
    return succeeded;
}

RunOptions CQELMain::ReadCommandLine(std::wstring_view command_line, const SetupBlock* setup)
{
    RunOptions options =
        setup ? ParseSetupCommandLine(command_line, *setup, IsLinkRun()) : ParseCommandLine(command_line, IsLinkRun());
    options.use_local_files |= IsSpecialSwitchOn(L"NoDownload");
    if (options.from_link)
        MarkLinkRun();
    return options;
}

CQELMain::CQELMain(std::wstring command_line, RunOptions options)
    : command_line_(std::move(command_line)), options_(std::move(options)),
      prompts_([this] { return RestartElevated(LaunchMode::Recover); })
{
}

bool CQELMain::IsKorea()
{
    return CLocaleManager::GetInstance().GetRegion() == Region::Korea;
}

bool CQELMain::ApplicationMain()
{
    AllowVintWindowMessages();
    if (options_.mode == LaunchMode::ActivationLink)
    {
        SendAuthTokenToVint(options_.activation_data);
        return true;
    }

    if (options_.setup)
        CQELLog::GetInstance().Open(JoinPath(GetParentFolder(GetFullPath(options_.setup_path)), L"QEL.log"));
    else
        CQELLog::GetInstance().OpenDefault();

    if (!InitFrameWindow())
        return FailToStart(prompts_, L"InitFrameWindow Failed");
    if (!LoadResources())
        return FailToStart(prompts_, L"Cannot load resource file.");
    if (!LoadGame() && options_.mode != LaunchMode::Patch)
        return FailToStart(prompts_, L"Cannot load game data.");
    if (!IsAdministrator() && NeedsElevation())
        return EndRun(RestartSelf());

    handed_over_ = HandOverTo64BitHost();
    if (handed_over_)
        return EndRun(true);
    UpdateHost();
    if (!instance_.Acquire(options_.game_code))
        return true;

    bool succeeded = RunPreChecks();
    if (succeeded)
    {
        SetBrowserEmulationValues();
        UpdateServiceShortcuts();
        if (CompanionTakesOver())
            return true;
        if (reinstall_notice_ && !LoadString(Text::ReinstallNotice).empty())
            prompts_.ShowText(Text::ReinstallNotice);
        ChooseWindowStyle();
        succeeded = RunModeBesideServer() || handed_over_;
    }
    return EndRun(succeeded);
}

bool CQELMain::InitFrameWindow()
{
    apartment_.emplace(ComApartment::WithOle());
    if (apartment_->Result() == RPC_E_CHANGED_MODE)
    {
        Log(L"OleInitialize failed(RPC_E_CHANGED_MODE)");
        SendCoreReport(options_.game_code, L"failcomchanged");
    }
    else if (!*apartment_)
    {
        apartment_.reset();
        return false;
    }

    const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    if (InitCommonControlsEx(&controls))
        return true;
    apartment_.reset();
    return false;
}

bool CQELMain::LoadResources() const
{
    CLocaleManager& locale = CLocaleManager::GetInstance();
    if (!locale.Initialize(options_.locale, options_.use_local_files ? CLocaleManager::Source::Local
                                                                     : CLocaleManager::Source::Published))
    {
        Log(L"%s", locale.GetErrorText());
        return false;
    }
    if (locale.IsFreshlyDownloaded() && IsKorea())
        CPXUManager().ExtractExecutable();

    StartSkin();
    if (IsKorea())
        FontLoader::Update(options_.setup ? FontHome::BesideLibrary : FontHome::CommonDataFolder);
    return true;
}

bool CQELMain::LoadGame()
{
    Log(L"GameCode : %u_%u", options_.game_code, options_.service);

    const GameInfoSource source = options_.setup             ? GameInfoSource::SetupPackage
                                  : options_.use_local_files ? GameInfoSource::CacheFirst
                                                             : GameInfoSource::Publisher;
    game_.SetArchitectureMode(options_.architecture);
    const bool loaded = game_.LoadGameInfo(options_.game_code, source, static_cast<uint8_t>(options_.service));

    manifests_.current.header.name = game_.Info().manifest_name;
    Registry::GetInstance().ResolveRoot(game_.Info().registry_root_key);
    return loaded;
}

bool CQELMain::UsesCompanion() const
{
    using enum LaunchMode;
    return IsMode({Launch, Install, Patch, EmergencyPatch, Restore, Update, Setup});
}

bool CQELMain::NeedsElevation() const
{
    return IsWindowsVistaOrLater() && !IsMode({LaunchMode::Uninstall, LaunchMode::RegisterMachine}) &&
           Registry::GetInstance().GetRoot() != L"HKCU" && !(UsesCompanion() && IsCompanionConnected());
}

bool CQELMain::RestartSelf()
{
    instance_.Release();
    handed_over_ =
        RunSelf(GetLaunchArguments(), {.elevate = IsAdministrator() || NeedsElevation(), .prompts = &prompts_});
    return handed_over_;
}

bool CQELMain::RestartElevated(LaunchMode mode)
{
    instance_.Release();
    handed_over_ = RunSelf(BuildCommandLineWithMode(command_line_, mode), {.elevate = true, .prompts = &prompts_});
    return handed_over_;
}

bool CQELMain::RunPreChecks()
{
    // A maintainer's chance to attach a debugger.
    if (IsSpecialSwitchOn(L"NoticeMe") &&
        prompts_.ShowMessageBox(L"I'm here~ ^_^", Buttons::OkCancel, Look::Notice) == Answer::Cancel)
    {
        options_.mode = LaunchMode::None;
        return true;
    }

    StartLogging();

    const LaunchMode asked = options_.mode;
    ModeResolver resolver(options_, game_, manifests_, restore_, prompts_, [this] { return ConfirmUninstall(); });
    resolver.ResolveMode();
    reinstall_notice_ = resolver.NeedsReinstallNotice();
    flagged_restore_ = resolver.IsFlaggedRestore();
    if (const std::optional<PatchVerdict> refusal = resolver.LinkRefusal())
    {
        RecordLinkRefusal(ErrorCode::Patch, *refusal);
        ReportPreChecksFailed(asked);
        ShowErrorSummary();
        return false;
    }
    return UpdateExternalModules();
}

void CQELMain::StartLogging()
{
    CM3VTManager::GetInstance().Init(options_.m3vt.empty() ? std::nullopt : std::optional(options_.m3vt));
    if (!restore_.Initialize(game_))
        Log(L"%s", restore_.GetErrorText());

    if (options_.mode == LaunchMode::Patch)
        options_.sid = game_.ExtractSid(options_.patch_command).value_or(options_.sid);
    if (options_.sid.empty())
        options_.sid = MakeSessionId();

    if (IsKorea() && options_.game_code < kFirstUnreportedGameCode)
    {
        reporter_.SetGameCode(options_.game_code);
        reporter_.Start(options_.sid, options_.position, options_.serial_text);
    }

    if (options_.download_folder.empty())
    {
        const std::optional<std::wstring> registered = GetDownloadLibraryFolder(LoadString(Text::CompanyName));
        options_.download_folder = registered && IsFolder(*registered) ? *registered : GetDownloadFolderPath();
    }
}

void CQELMain::SetBrowserEmulationValues() const
{
    SetBrowserEmulation(kHostFileName);
    SetBrowserEmulation(kHost64FileName);
}

void CQELMain::UpdateServiceShortcuts() const
{
    const std::optional<uint32_t> registered = game_.ReadGameValue(game_value::kServiceCode).Dword();
    const bool is_this_service =
        registered ? options_.service != 0 && options_.service == *registered : options_.service == 0;
    if (IsMode({LaunchMode::Launch, LaunchMode::Patch}) && is_this_service)
        CShortcutModifier(game_).ModifyShortcuts();
}

/// A companion app that doesn't take the run over may still attach to it.
bool CQELMain::CompanionTakesOver() const
{
    return UsesCompanion() && options_.service == 0 &&
           !VintCommunicator::GetInstance().Connect(options_.game_code, options_.mode, options_.serial_text,
                                                    options_.token.RawText());
}

void CQELMain::ChooseWindowStyle() const
{
    using enum LaunchMode;
    if (!IsMode({Patch, Restore, Install, Setup}))
        return;

    const PanelKind panel = IsMode({Patch, Restore}) ? PanelKind::Patch : PanelKind::Install;
    SetWebViewOnlyMode(IsWebViewLink(game_.GetPanelImageUrl(options_.serial_text, options_.sid, panel)));
}

bool CQELMain::UsesLocalServer() const
{
    using enum LaunchMode;
    return !IsMode({Uninstall, Patch, Recover, Setup, RegisterMachine, CompanionLaunch}) && IsKorea() &&
           IsWindows7OrLater();
}

bool CQELMain::RunModeBesideServer()
{
    const RouteSet routes = options_.mode == LaunchMode::PcInfo ? RouteSet::StatusAndPcInfo : RouteSet::Status;
    HTTPServer server;
    const bool serving = UsesLocalServer() && StartLocalServer(server, options_.game_code, routes);
    if (options_.mode != LaunchMode::PcInfo)
        return RunMode();

    if (serving)
        Sleep(ToWaitTime(kPcInfoTime));
    return serving;
}

bool CQELMain::RunMode()
{
    switch (options_.mode)
    {
    case LaunchMode::Launch:
        return RunLaunchMode();
    case LaunchMode::Install:
        return RunInstallMode();
    case LaunchMode::Uninstall:
        return UninstallGame() != UninstallFlow::Outcome::No;
    case LaunchMode::Patch:
        return RunPatchMode();
    case LaunchMode::EmergencyPatch:
        return RunEmergencyPatchMode();
    case LaunchMode::Restore:
        return RunRestoreMode();
    case LaunchMode::Recover:
        return RunRecoverMode();
    case LaunchMode::Update:
        return RunUpdateMode();
    case LaunchMode::Setup:
        return RunSetup();
    case LaunchMode::RegisterMachine:
        return RegisterMachine(options_.register_token);
    case LaunchMode::CompanionLaunch:
        return InstallAndLaunchThroughVint();
    default:
        return false;
    }
}

/// The one way out of a run that got as far as its windows, also when another run has taken it over.
bool CQELMain::EndRun(bool succeeded)
{
    ShutDown(succeeded);
    return succeeded;
}

void CQELMain::ShutDown(bool succeeded)
{
    instance_.Release();
    apartment_.reset();

    // The run that took over does the rest, and this one launched nothing.
    if (!handed_over_)
    {
        UpdateWebViewPack();
        if (options_.mode == LaunchMode::Launch && succeeded)
            RecordLaunch();
    }

    CQELLog& log = CQELLog::GetInstance();
    log.Close();
    if (!reporter_.HasError())
        RemoveFile(log.GetPath());
}

void CQELMain::RecordLaunch() const
{
    CExecutePattern history;
    history.Record(options_.game_code, options_.timestamp, static_cast<uint32_t>(LeadingInt(options_.serial_text)));
    if (!history.IsRepeatedExecution())
        return;

    SendCoreReport(options_.game_code, L"detactrestorecheck");
    if (const std::optional<std::wstring> root = game_.GetRootPath();
        root && IsRestoreNeeded(options_.game_code, *root))
        SendCoreReport(options_.game_code, L"needautorestore");
}

} // namespace qel
