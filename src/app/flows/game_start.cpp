#include "app/companion/vint_channel.h"
#include "app/extra_files.h"
#include "app/qel_main.h"
#include "app/token_handover.h"
#include "foundation/process/shell.h"
#include "games/pxu_manager.h"
#include "games/special_games.h"
#include "login/client/security_login.h"
#include "login/services/ticket.h"
#include "services/companion/companion.h"

namespace qel {

bool CQELMain::StartGame()
{
    if (!game_.UpdateExecutableRecords())
    {
        reporter_.SetError(ErrorCode::ExecutableRecords, ErrorResult::WriteRegistry, GetLastError());
        return false;
    }

    LaunchToken& token = options_.token;
    if (token.GetKind() == LaunchToken::Kind::Passport && IsKorea() && !LoginForGameToken())
        return false;

    SyncExtraFiles();
    if (HasQuirk(options_.game_code, GameQuirk::TokenHandoverFile) && !token.RawText().empty())
        token.Parse(WriteTokenHandoverFile(token.RawText()).value_or(token.RawText()));
    if (game_.Info().Has(GameFlag::MinimizeAllWindow))
        MinimizeAllWindows();

    reporter_.SetProgress(Stage::StartingGame);
    if (IsKorea())
        CPXUManager().Run(options_.game_code, options_.serial_text, options_.locale,
                          game_.GetExecutablePath().value_or(std::wstring()));

    if (token.GetKind() != LaunchToken::Kind::SignIn)
        return game_.ExecuteGame(MakeLaunchArguments(token.RawText()));

    const std::wstring ticket = IssueTicketByWebToken(token.GetWebToken().token, token.GetWebToken().game_id, prompts_);
    return !ticket.empty() && game_.ExecuteGame(MakeLaunchArguments(ticket));
}

bool CQELMain::LoginForGameToken()
{
    reporter_.SetProgress(Stage::LoggingIn);

    const HWND owner = IsCompanionConnected() ? FindVintMainWindow() : nullptr;
    const LoginContext login{options_.token.RawText(), options_.game_code, owner};
    const LoginOutcome outcome = CSecurityLogin::GetGameToken(
        login, options_.service != 0 ? VerifyText::Local : VerifyText::FromServer, prompts_);
    if (!outcome.token.empty())
        options_.token.Parse(outcome.token);

    reporter_.SetSerialText(std::to_wstring(options_.token.GetPassport().serial_number));
    return outcome.proceed;
}

LaunchArguments CQELMain::MakeLaunchArguments(std::wstring passport) const
{
    return {options_.pass_argument, std::move(passport), options_.sid,
            options_.m3vt,          options_.locale,     options_.serial_text};
}

} // namespace qel
