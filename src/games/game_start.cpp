// CGame: starting the game's process.

#include "games/game.h"

#include "foundation/base/result.h"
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

/// A failed start as the player is told of it. Its text, which names the program, goes to the log at once.
Failure StartFailure(ErrorResult result, DWORD error, std::wstring text)
{
    Log(L"%s", text);
    return CQELLogReporter::GetInstance().InCurrentStage(
        {.what = std::move(text), .detail = error, .result = result, .code = ErrorCode::GameStart});
}

Failure CreateProcessFailure(DWORD error, const GameCommand& command)
{
    return StartFailure(ErrorResult::CreateProcess, error,
                        Format(L"%s(%u) : %s", L"CreateProcess Error at ExecuteGameFile", error, command.ShownLine()));
}

Failure ShellFailure(DWORD error, const GameCommand& command, const CQELGameInfo& info)
{
    const bool needs_x64 = error == ERROR_EXE_MACHINE_TYPE_MISMATCH && info.x64_only && !IsNativeX64();
    return StartFailure(needs_x64 ? ErrorResult::UnsupportedArchitecture : ErrorResult::StartProgram, error,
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

/// One attempt: directly, and else through the shell, which can elevate. Fails with the shell's error.
Result<> ExecuteGameFile(const GameCommand& command, const CQELGameInfo& info)
{
    if (HasQuirk(info.game_code, GameQuirk::StartsFromDesktop))
        BringDesktopToForeground();

    // The game starts in its own folder; the launcher's current folder, which all its threads share, stays.
    const std::wstring folder = GetParentFolder(command.program);
    if (const UniqueHandle process = StartProcess(command.program, command.Line(), folder))
    {
        WaitForGameWindow(process);
        return {};
    }

    // Logged only: the shell's answer is the one that counts.
    const DWORD direct_error = GetLastError();
    static_cast<void>(CreateProcessFailure(direct_error, command));

    const ShellRequest request{.verb = direct_error == kErrorElevationRequired ? L"runas" : L"open",
                               .file = command.program,
                               .parameters = command.arguments.value_or(std::wstring()),
                               .folder = folder};
    if (const std::optional<UniqueHandle> process = Machine::Current().ShellExecute(request))
    {
        WaitForGameWindow(*process);
        return {};
    }

    const DWORD shell_error = GetLastError() != ERROR_SUCCESS ? GetLastError() : direct_error;
    return ShellFailure(shell_error, command, info);
}

/// Fails with the error of the last attempt, which for a player who declined to elevate is `ERROR_CANCELLED`.
Result<> StartProcess(const GameCommand& command, const CQELGameInfo& info)
{
    if (command.program.empty() || command.Line().size() > kMaxCommandLineLength)
        return CreateProcessFailure(command.program.empty() ? ERROR_FILE_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE,
                                    command);

    for (int attempt = 1;; ++attempt)
    {
        Result<> started = ExecuteGameFile(command, info);
        const DWORD error = started ? ERROR_SUCCESS : static_cast<DWORD>(started.Why().detail);
        if (error == ERROR_SUCCESS || error == ERROR_CANCELLED || attempt == kStartAttempts)
            return started;

        if (error != ERROR_ACCESS_DENIED)
            Sleep(ToWaitTime(kRetryPause));
        else if (!CFileSecurity::GetInstance().GrantEveryoneAccess(command.program))
            Log(L"Failed to EnsureEveryoneSIDAllowed");
    }
}

Outcome HandOver(const GameCommand& command, const GameArgumentChannel& channel)
{
    if (channel.Write(command.arguments.value_or(std::wstring())))
    {
        CQELLogReporter::GetInstance().SetStep(Step::None, Stage::HandedToRunningGame);
        return Outcome::Done();
    }

    // The game never got its arguments, which is a failed start.
    const DWORD error = GetLastError();
    return StartFailure(ErrorResult::CreateProcess, error,
                        Format(L"Hand-over to the running game failed(%u) : %s", error, command.ShownLine()));
}

} // namespace

Outcome CGame::Launch(const std::optional<LaunchArguments>& arguments)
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

    Result<> started = StartProcess(command, info_);
    if (started)
        return Outcome::Done();

    const auto error = static_cast<DWORD>(started.Why().detail);
    launch_failure_ = FailureOf(error);
    return error == ERROR_CANCELLED ? Outcome::Ended() : Outcome(started.Why());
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
