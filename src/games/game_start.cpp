// CGame: starting the game's process.

#include "games/game.h"

#include "foundation/log/log.h"
#include "foundation/process/find_process.h"
#include "foundation/process/process.h"
#include "foundation/security/security.h"
#include "foundation/system/machine.h"
#include "foundation/system/os_version.h"
#include "foundation/text/path.h"
#include "games/game_argument_channel.h"
#include "games/game_command_line.h"
#include "games/m3vt_manager.h"
#include "games/special_games.h"
#include "games/start_diagnostics.h"
#include "services/report/log_reporter.h"
#include "services/settings/settings.h"

namespace qel {
namespace {

constexpr DWORD kErrorElevationRequired = 740; // missing from MinGW's headers

constexpr size_t kMaxCommandLineLength = 4095;
constexpr int kStartAttempts = 2;
constexpr Milliseconds kRetryPause = 1s;
constexpr int kWindowProbes = 8;
constexpr Milliseconds kWindowProbePause = 250ms;

struct GameCommand
{
    std::wstring program;
    std::optional<std::wstring> arguments;

    /// Without credentials: the only form that may be logged or reported.
    std::optional<std::wstring> shown_arguments;

    std::wstring Line() const { return LineWith(arguments); }
    std::wstring ShownLine() const { return LineWith(shown_arguments); }

    std::wstring LineWith(const std::optional<std::wstring>& text) const
    {
        return text ? Format(L"\"%s\" %s", program, *text) : Format(L"\"%s\"", program);
    }
};

void ReportCreateProcessError(DWORD error, const GameCommand& command)
{
    CQELLogReporter::GetInstance().SetError(
        ErrorCode::GameStart, ErrorResult::CreateProcess, error,
        Format(L"%s(%u) : %s", L"CreateProcess Error at ExecuteGameFile", error, command.ShownLine()));
}

void ReportShellError(DWORD error, const GameCommand& command, const CQELGameInfo& info)
{
    const bool needs_x64 = error == ERROR_EXE_MACHINE_TYPE_MISMATCH && info.x64_only && !IsNativeX64();
    CQELLogReporter::GetInstance().SetError(
        ErrorCode::GameStart, needs_x64 ? ErrorResult::UnsupportedArchitecture : ErrorResult::StartProgram, error,
        Format(L"%s(%u) : %s %s", L"ShellExecuteEx Error at ExecuteGameFile", error, command.program,
               command.shown_arguments.value_or(std::wstring())) +
            DescribeAccess(command.program));
}

LaunchFailure FailureOf(DWORD error)
{
    switch (error)
    {
    case ERROR_CANCELLED:
        return LaunchFailure::ElevationDeclined;
    case ERROR_ACCESS_DENIED:
        return LaunchFailure::AccessDenied;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_FILE_CORRUPT:
    case ERROR_FILE_NOT_FOUND:
        return LaunchFailure::BadExecutable;
    default:
        return LaunchFailure::None;
    }
}

void BringDesktopToForeground()
{
    const HWND desktop = GetShellWindow();
    const DWORD desktop_thread = GetWindowThreadProcessId(desktop, nullptr);
    const DWORD own_thread = GetCurrentThreadId();
    if (desktop_thread == own_thread)
    {
        SetForegroundWindow(desktop);
    }
    else if (AttachThreadInput(own_thread, desktop_thread, TRUE))
    {
        SetForegroundWindow(desktop);
        AttachThreadInput(own_thread, desktop_thread, FALSE);
    }
}

/// Stays a moment for the game's first window, which can take the foreground only from a launcher that is still there.
void WaitForGameWindow(const UniqueHandle& process)
{
    for (int probe = 0; process && probe < kWindowProbes; ++probe)
    {
        const bool has_ended = WaitForAny({process.Get()}, kWindowProbePause).has_value();
        if (has_ended || CFindProcess::HasWindow(GetProcessId(process.Get())))
            return;
    }
}

/// One attempt: directly, and else through the shell, which can elevate. Returns the shell's error, or success.
DWORD ExecuteGameFile(const GameCommand& command, const CQELGameInfo& info)
{
    if (HasQuirk(info.game_code, GameQuirk::StartsFromDesktop))
        BringDesktopToForeground();

    // The game starts in its own folder; the launcher's current folder, which all its threads share, stays.
    const std::wstring folder = GetParentFolder(command.program);
    if (const UniqueHandle process = StartProcess(command.program, command.Line(), folder))
    {
        WaitForGameWindow(process);
        return ERROR_SUCCESS;
    }

    const DWORD direct_error = GetLastError();
    ReportCreateProcessError(direct_error, command);

    const ShellRequest request{.verb = direct_error == kErrorElevationRequired ? L"runas" : L"open",
                               .file = command.program,
                               .parameters = command.arguments.value_or(std::wstring()),
                               .folder = folder};
    if (const std::optional<UniqueHandle> process = Machine::Current().ShellExecute(request))
    {
        WaitForGameWindow(*process);
        return ERROR_SUCCESS;
    }

    const DWORD shell_error = GetLastError() != ERROR_SUCCESS ? GetLastError() : direct_error;
    ReportShellError(shell_error, command, info);
    return shell_error;
}

/// Returns the error of the last attempt, or success.
DWORD StartProcess(const GameCommand& command, const CQELGameInfo& info)
{
    if (command.program.empty() || command.Line().size() > kMaxCommandLineLength)
    {
        const DWORD error = command.program.empty() ? ERROR_FILE_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE;
        ReportCreateProcessError(error, command);
        return error;
    }

    for (int attempt = 1;; ++attempt)
    {
        const DWORD error = ExecuteGameFile(command, info);
        if (error == ERROR_CANCELLED)
            CQELLogReporter::GetInstance().ClearError();
        if (error == ERROR_SUCCESS || error == ERROR_CANCELLED || attempt == kStartAttempts)
            return error;

        if (error != ERROR_ACCESS_DENIED)
            Sleep(ToWaitTime(kRetryPause));
        else if (!CFileSecurity::GetInstance().GrantEveryoneAccess(command.program))
            Log(L"Failed to EnsureEveryoneSIDAllowed");
    }
}

bool HandOver(const GameCommand& command, const GameArgumentChannel& channel)
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    if (channel.Write(command.arguments.value_or(std::wstring())))
    {
        reporter.SetStep(Step::None, Stage::HandedToRunningGame);
        return true;
    }

    // The game never got its arguments, which is a failed start.
    const DWORD error = GetLastError();
    reporter.SetError(ErrorCode::GameStart, ErrorResult::CreateProcess, error,
                      Format(L"Hand-over to the running game failed(%u) : %s", error, command.ShownLine()));
    return false;
}

} // namespace

bool CGame::ExecuteGame(const std::optional<LaunchArguments>& arguments)
{
    launch_failure_ = LaunchFailure::None;
    CM3VTManager::GetInstance().Write();

    GameCommand command;
    command.program =
        GetSpecialExecutablePath(arguments ? arguments->pass_argument : std::wstring_view()).value_or(std::wstring());
    if (arguments)
    {
        command.arguments = BuildArgumentText(info_.command_line_info, *arguments);
        command.shown_arguments = BuildArgumentText(info_.command_line_info, MaskCredentials(*arguments));
    }

    if (GameArgumentChannel channel; !info_.duplicate_game_execution && channel.Open(GameCode()))
        return HandOver(command, channel);

    const DWORD error = StartProcess(command, info_);
    launch_failure_ = FailureOf(error);
    return error == ERROR_SUCCESS;
}

std::optional<std::wstring> CGame::GetSpecialExecutablePath(std::wstring_view pass_argument) const
{
    if (HasQuirk(GameCode(), GameQuirk::DirectX12Executable) && pass_argument.find(L"-dx12") != std::wstring::npos)
    {
        if (const std::optional<std::wstring> root = GetRootPath())
            return JoinWithBackslash(*root, GetSetting(Setting::DirectX12Executable));
    }
    return GetExecutablePath();
}

} // namespace qel
