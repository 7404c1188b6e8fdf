#include "app/flows/game_start.h"

#include "app/companion/vint_channel.h"
#include "app/flows/flow_report.h"
#include "app/tasks/extra_files.h"
#include "app/tasks/token_handover.h"
#include "foundation/process/shell.h"
#include "games/pxu_manager.h"
#include "games/special_games.h"
#include "login/client/security_login.h"
#include "login/services/ticket.h"
#include "services/companion/companion.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

Outcome LoginForGameToken(RunContext& run)
{
    const RunOptions& options = run.options;
    LaunchToken& token = run.settled.token;
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetProgress(Stage::LoggingIn);

    const HWND owner = IsCompanionConnected() ? FindVintMainWindow() : nullptr;
    const LoginContext login{token.RawText(), options.game_code, owner};
    LoginOutcome outcome = CSecurityLogin::Login(
        login, options.service != 0 ? VerifyText::Local : VerifyText::FromServer, run.prompts.login);
    if (!outcome.token.empty())
        token.Parse(outcome.token);

    reporter.SetSerialText(std::to_wstring(token.GetPassport().serial_number));
    if (outcome.proceed)
        return Outcome::Done();
    return outcome.failure ? Outcome(std::move(*outcome.failure)) : Outcome::Ended();
}

/// The token in the form that the game takes, once the player is logged in where it asks for that.
Outcome SettleToken(RunContext& run)
{
    LaunchToken& token = run.settled.token;
    if (token.GetKind() == LaunchToken::Kind::Passport && IsKorea())
    {
        if (Outcome logged_in = LoginForGameToken(run); !logged_in.IsDone())
            return logged_in;
    }

    SyncExtraFiles();
    if (HasQuirk(run.options.game_code, GameQuirk::TokenHandoverFile) && !token.RawText().empty())
        token.Parse(WriteTokenHandoverFile(token.RawText()).value_or(token.RawText()));
    return Outcome::Done();
}

Outcome ExecuteGame(RunContext& run)
{
    const LaunchToken& token = run.settled.token;
    if (token.GetKind() != LaunchToken::Kind::SignIn)
        return run.game.Launch(MakeLaunchArguments(run, token.RawText()));

    const std::wstring ticket =
        IssueTicketByWebToken(token.GetWebToken().token, token.GetWebToken().game_id, run.prompts.login);
    if (ticket.empty())
        return Outcome::Ended(); // a refusal has been shown; a yes without a ticket ends the start unexplained
    return run.game.Launch(MakeLaunchArguments(run, ticket));
}

} // namespace

Outcome StartGame(RunContext& run)
{
    if (!run.game.UpdateExecutableRecords())
        return RunFailure(ErrorCode::ExecutableRecords, ErrorResult::WriteRegistry, GetLastError());

    if (Outcome settled = SettleToken(run); !settled.IsDone())
        return settled;
    if (run.game.Info().Has(GameFlag::MinimizeAllWindow))
        MinimizeAllWindows();

    CQELLogReporter::GetInstance().SetProgress(Stage::StartingGame);
    if (IsKorea())
        CPXUManager().Run(run.options.game_code, run.options.serial_text, run.options.locale,
                          run.game.GetExecutablePath().value_or(std::wstring()));
    return ExecuteGame(run);
}

void StartAfterMaintenanceGate(RunContext& run, const FlowSteps& steps)
{
    if (PassesMaintenanceGate(run, steps))
        ReportStart(run, steps, StartGame(run));
}

LaunchArguments MakeLaunchArguments(const RunContext& run, std::wstring passport)
{
    const RunOptions& options = run.options;
    return {options.pass_argument, std::move(passport), run.settled.sid,
            options.m3vt,          options.locale,      options.serial_text};
}

} // namespace qel
