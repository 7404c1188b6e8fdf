#include "app/qel_main.h"

#include "app/companion/vint_channel.h"
#include "app/companion/vint_communicator.h"
#include "app/flows/flow_report.h"
#include "app/flows/run_end.h"
#include "app/flows/update_steps.h"
#include "app/mode_flows.h"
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
    : command_line_(std::move(command_line)), prompts_([this] { return run_.RestartElevated(LaunchMode::Recover); }),
      run_(std::move(options), {prompts_, prompts_, prompts_, prompts_, prompts_}, frames_, instance_,
           {[this] { return RestartSelf(); }, [this](LaunchMode mode) { return RestartElevated(mode); }})
{
}

bool CQELMain::ApplicationMain()
{
    const RunOptions& options = run_.options;
    AllowVintWindowMessages();
    if (options.mode == LaunchMode::ActivationLink)
    {
        SendAuthTokenToVint(options.activation_data);
        return true;
    }

    if (options.setup)
        CQELLog::GetInstance().Open(JoinPath(GetParentFolder(GetFullPath(options.setup_path)), kLogFileName));
    else
        CQELLog::GetInstance().OpenDefault();

    if (!InitFrameWindow())
        return FailToStart(prompts_, L"InitFrameWindow Failed");
    if (!LoadResources())
        return FailToStart(prompts_, L"Cannot load resource file.");
    // Whoever made the link reads neither the log nor stderr, so the player is told, whatever the reason.
    if (!options.link_refusal.empty())
        return EndRun(RunFailure(ErrorCode::Initialization, ErrorResult::RefusedLink, 0, options.link_refusal));
    if (!LoadGame(run_) && options.mode != LaunchMode::Patch)
        return FailToStart(prompts_, L"Cannot load game data.");
    if (!IsAdministrator() && NeedsElevation())
        return EndRun(RestartSelf() ? Outcome::HandedOver() : Outcome::Ended());

    if (HandOverTo64BitHost(options))
        return EndRun(Outcome::HandedOver());
    UpdateHost(options);
    if (!instance_.Acquire(options.game_code))
        return true;

    const PreChecked checked = RunPreChecks();
    if (!checked.outcome.IsDone())
        return EndRun(checked.outcome);

    SetBrowserEmulation(kHostFileName);
    SetBrowserEmulation(kHost64FileName);
    UpdateServiceShortcuts();
    if (CompanionTakesOver())
        return EndRun(Outcome::HandedOver());
    if (checked.reinstall_notice && !LoadString(Text::ReinstallNotice).empty())
        prompts_.ShowText(Text::ReinstallNotice);
    ChooseWindowStyle();
    return EndRun(RunModeBesideServer());
}

bool CQELMain::InitFrameWindow()
{
    apartment_.emplace(ComApartment::WithOle());
    if (apartment_->Result() == RPC_E_CHANGED_MODE)
    {
        Log(L"OleInitialize failed(RPC_E_CHANGED_MODE)");
        SendCoreReport(run_.options.game_code, L"failcomchanged");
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
    if (!locale.Initialize(run_.options.locale, run_.options.use_local_files ? CLocaleManager::Source::Local
                                                                             : CLocaleManager::Source::Published))
    {
        Log(L"%s", locale.GetErrorText());
        return false;
    }
    if (locale.IsFreshlyDownloaded() && IsKorea())
        CPXUManager().ExtractExecutable();

    StartSkin();
    if (IsKorea())
        FontLoader::Update(run_.options.setup ? FontHome::BesideLibrary : FontHome::CommonDataFolder);
    return true;
}

bool CQELMain::UsesCompanion() const
{
    using enum LaunchMode;
    return run_.IsMode({Launch, Install, Patch, EmergencyPatch, Restore, Update, Setup});
}

bool CQELMain::NeedsElevation() const
{
    return IsWindowsVistaOrLater() && !run_.IsMode({LaunchMode::Uninstall, LaunchMode::RegisterMachine}) &&
           Registry::GetInstance().GetRoot() != L"HKCU" && !(UsesCompanion() && IsCompanionConnected());
}

bool CQELMain::RestartSelf()
{
    instance_.Release();
    return RunSelf(GetLaunchArguments(), {.elevate = IsAdministrator() || NeedsElevation(), .prompts = &prompts_});
}

bool CQELMain::RestartElevated(LaunchMode mode)
{
    instance_.Release();
    return RunSelf(BuildCommandLineWithMode(command_line_, mode), {.elevate = true, .prompts = &prompts_});
}

PreChecked CQELMain::RunPreChecks()
{
    // A maintainer's chance to attach a debugger.
    if (IsSpecialSwitchOn(L"NoticeMe") &&
        prompts_.ShowMessageBox(L"I'm here~ ^_^", Buttons::OkCancel, Look::Notice) == Answer::Cancel)
    {
        run_.settled.mode = LaunchMode::None;
        return {Outcome::Done()};
    }
    return qel::RunPreChecks(run_);
}

void CQELMain::UpdateServiceShortcuts() const
{
    const std::optional<uint32_t> registered = run_.game.ReadGameValue(game_value::kServiceCode).Dword();
    const bool is_this_service =
        registered ? run_.options.service != 0 && run_.options.service == *registered : run_.options.service == 0;
    if (run_.IsMode({LaunchMode::Launch, LaunchMode::Patch}) && is_this_service)
        CShortcutModifier(run_.game).ModifyShortcuts();
}

/// A companion app that doesn't take the run over may still attach to it.
bool CQELMain::CompanionTakesOver() const
{
    return UsesCompanion() && run_.options.service == 0 &&
           !VintCommunicator::GetInstance().Connect(run_.options.game_code, run_.settled.mode, run_.options.serial_text,
                                                    run_.settled.token.RawText());
}

void CQELMain::ChooseWindowStyle() const
{
    using enum LaunchMode;
    if (!run_.IsMode({Patch, Restore, Install, Setup}))
        return;

    const PanelKind panel = run_.IsMode({Patch, Restore}) ? PanelKind::Patch : PanelKind::Install;
    SetWebViewOnlyMode(IsWebViewLink(run_.game.GetPanelImageUrl(run_.options.serial_text, run_.settled.sid, panel)));
}

bool CQELMain::UsesLocalServer() const
{
    using enum LaunchMode;
    return !run_.IsMode({Uninstall, Patch, Recover, Setup, RegisterMachine, CompanionLaunch}) && IsKorea() &&
           IsWindows7OrLater();
}

Outcome CQELMain::RunModeBesideServer()
{
    const bool pc_info = run_.settled.mode == LaunchMode::PcInfo;
    const RouteSet routes = pc_info ? RouteSet::StatusAndPcInfo : RouteSet::Status;
    HTTPServer server;
    const bool serving = UsesLocalServer() && StartLocalServer(server, run_.options.game_code, routes);
    if (!pc_info)
        return RunModeFlow(run_);

    if (serving)
        Sleep(ToWaitTime(kPcInfoTime));
    return serving ? Outcome::Done() : Outcome::Ended();
}

/// The one way out of a run that got as far as its windows, also when another run or the companion app has taken it
/// over; a run that finds the game served by another launcher only leaves. A run succeeds when its mode did its work,
/// even when the game then didn't start.
bool CQELMain::EndRun(const Outcome& outcome)
{
    const RunEnd end = TellRunEnd(run_, outcome);
    instance_.Release();
    apartment_.reset();

    // The run that took over does the rest, and this one launched nothing.
    if (!end.handed_over)
    {
        UpdateWebViewPack(run_.options);
        if (run_.settled.mode == LaunchMode::Launch && end.succeeded)
            RecordLaunch();
    }
    CloseRunLog(end);
    return end.succeeded;
}

void CQELMain::RecordLaunch() const
{
    CExecutePattern history;
    history.Record(run_.options.game_code, run_.options.timestamp,
                   static_cast<uint32_t>(LeadingInt(run_.options.serial_text)));
    if (!history.IsRepeatedExecution())
        return;

    SendCoreReport(run_.options.game_code, L"detactrestorecheck");
    if (const std::optional<std::wstring> root = run_.game.GetRootPath();
        root && IsRestoreNeeded(run_.options.game_code, *root))
        SendCoreReport(run_.options.game_code, L"needautorestore");
}

} // namespace qel
