#include "login/client/security_login.h"

#include "foundation/json/json.h"
#include "foundation/machine/machine_info.h"
#include "foundation/text/html.h"
#include "login/client/sso_client.h"
#include "login/services/launcher_config.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/core_report.h"
#include "services/report/log_reporter.h"
#include "services/settings/settings.h"

#include <algorithm>

namespace qel {

using SSOClientLib::Reply;

namespace {

constexpr Milliseconds kReplyWaits[] = {10s, 1s, 1s, 3s}; // one for each attempt
constexpr uint32_t kReportedAttempts = 2;                 // the last ones
constexpr uint64_t kReplyWantsOneTimeCode = 0x400;

enum class Reaction
{
    UseToken,
    UseTokenOnRegisteredPc,
    StartWithoutToken,
    AskOneTimeCode,
    ShowMessage,
    ShowTokenAlert,
    ShowOtpAlert,
    ShowVerification,
    RefuseSilently,
};

struct ResultRule
{
    int32_t result;
    Reaction reaction;
    Text message{};
};

// Any other result is a failed attempt.
constexpr ResultRule kResultRules[] = {
    {SSOClientLib::kResultSuccess, Reaction::UseToken},
    {20012, Reaction::StartWithoutToken},
    {20013, Reaction::ShowMessage, Text::LoginExpired},
    {20014, Reaction::ShowTokenAlert},
    {20015, Reaction::ShowMessage, Text::LoginExpired},
    {20018, Reaction::StartWithoutToken},
    {20024, Reaction::ShowMessage, Text::LoginAccountRestricted},
    {20038, Reaction::RefuseSilently},
    {20040, Reaction::AskOneTimeCode},
    {20041, Reaction::AskOneTimeCode},
    {SSOClientLib::kResultRegisteredPc, Reaction::UseTokenOnRegisteredPc},
    {20056, Reaction::ShowMessage, Text::LoginPcNotAllowed},
    {20060, Reaction::ShowOtpAlert},
    {20070, Reaction::ShowMessage, Text::LoginAccountRestricted},
    {20086, Reaction::ShowVerification},
    {20088, Reaction::ShowMessage, Text::LoginGameNotAllowed},
};

/// Empty, and reported, unless every part of it was found.
std::wstring BuildMachineId(uint32_t game_code)
{
    const MachineId id = CZrMachineInfo::GetMachineId(GetSetting(Setting::SingleSignOnHost));
    if (id.parts == MachineId::kComplete)
        return id.text;

    SendCoreReport(game_code, Format(L"generatemid&result=%d", id.parts));
    return {};
}

Reply Ask(const SSOClientLib::SSOClient& client, const LoginContext& login, const std::wstring& machine_id,
          Milliseconds reply_wait)
{
    constexpr int kSiteNoClient = 315;
    if (!client.Impl())
    {
        Log(L"impl lis null.(%d,%d)", kSiteNoClient, GetTickCount());
        return {};
    }

    client.Impl()->SetReplyWait(reply_wait);
    return client.Impl()->GetGameTokenEx(login.game_code, machine_id, login.passport);
}

/// The start goes on, so the failure is only passed to the publisher, with the step that it ended.
void ReportFailedAttempt(uint32_t attempts_left, int32_t result)
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStep(Step::LoginAttemptFailed,
                     reporter.InCurrentStage({.detail = static_cast<uint64_t>(int64_t{result}),
                                              .result = AttemptsLeftAsResult(attempts_left),
                                              .code = ErrorCode::LoginUnreachable}));
}

/// Shows a notice unless the player has switched it off, and remembers when they do.
template <typename Show>
void ShowOptionalNotice(uint8_t LauncherConfig::*wanted, Show show)
{
    LauncherConfig config = LoadLauncherConfig().value_or(LauncherConfig{});
    if (config.*wanted == 0 || show() == NoticeChoice::ShowAgain)
        return;

    config.*wanted = 0;
    SaveLauncherConfig(config);
}

/// Carries out what an answer of the server calls for.
struct Responder
{
    LoginOutcome React(const ResultRule& rule, const Reply& reply) const;
    LoginOutcome AskOneTimeCode() const;
    void ShowVerification(const std::wstring& detail) const;

    const LoginContext& login;
    const std::wstring& machine_id;
    VerifyText verify_text;
    LoginPromptInterface& prompt;
};

LoginOutcome Responder::React(const ResultRule& rule, const Reply& reply) const
{
    switch (rule.reaction)
    {
    case Reaction::UseToken:
        return {.proceed = true, .token = reply.token};
    case Reaction::UseTokenOnRegisteredPc:
        ShowOptionalNotice(&LauncherConfig::show_registered_pc_notice,
                           [this] { return prompt.ShowRegisteredPC(login.owner); });
        return {.proceed = true, .token = reply.token};
    case Reaction::StartWithoutToken:
        return {.proceed = true};
    case Reaction::AskOneTimeCode:
        return reply.flags & kReplyWantsOneTimeCode ? AskOneTimeCode() : LoginOutcome{.proceed = true};
    case Reaction::ShowMessage:
        prompt.ShowMessage(LoadString(rule.message));
        break;
    case Reaction::ShowTokenAlert:
        prompt.ShowExecutionTokenErrorAlert();
        break;
    case Reaction::ShowOtpAlert:
        prompt.ShowOtpAlert(login);
        break;
    case Reaction::ShowVerification:
        ShowVerification(reply.detail);
        break;
    case Reaction::RefuseSilently:
        return {.failure = CQELLogReporter::GetInstance().InCurrentStage(
                    {.detail = static_cast<uint64_t>(int64_t{reply.result}),
                     .result = ErrorResult::LoginRefused,
                     .code = ErrorCode::LoginRefused})};
    }
    return {.proceed = false};
}

LoginOutcome Responder::AskOneTimeCode() const
{
    const VopassAnswer token = prompt.ShowVopass(login, machine_id);
    if (!token)
        return {.failure = token.Why()};
    if (!*token)
        return {.proceed = false};

    ShowOptionalNotice(&LauncherConfig::show_vopass_complete_notice,
                       [this] { return prompt.ShowVopassComplete(login.owner); });
    return {.proceed = true, .token = **token};
}

void Responder::ShowVerification(const std::wstring& detail) const
{
    VerifyMessage verify = CSecurityLogin::BuildVerifyMessage(detail);
    GameRestrictionKind kind = GameRestrictionKind::ConfirmOnly;
    if (verify.type == L"BLOCK_PM_IV")
    {
        if (verify_text == VerifyText::Local)
            verify.message = LoadString(Text::LoginNeedsVerification);
        else if (verify.verify_method == L"identity-verification")
            kind = GameRestrictionKind::SelfCertification;
    }
    prompt.ShowGameRestrictionAlert(login, verify.message, kind);
}

} // namespace

LoginOutcome CSecurityLogin::Login(const LoginContext& login, VerifyText verify_text, LoginPromptInterface& prompt)
{
    // The client lives for this one call; nothing of a reply is kept for the next.
    SSOClientLib::SSOClient client;
    client.SetMainLogger(&CQELLog::GetInstance());
    client.Create();

    const std::wstring machine_id = BuildMachineId(login.game_code);
    uint32_t attempts_left = std::size(kReplyWaits);
    for (const Milliseconds reply_wait : kReplyWaits)
    {
        const Reply reply = Ask(client, login, machine_id, reply_wait);
        const auto rule = std::ranges::find(kResultRules, reply.result, &ResultRule::result);
        if (rule != std::end(kResultRules))
            return Responder{login, machine_id, verify_text, prompt}.React(*rule, reply);

        if (--attempts_left < kReportedAttempts)
            ReportFailedAttempt(attempts_left, reply.result);
    }
    return {.proceed = true};
}

VerifyMessage CSecurityLogin::BuildVerifyMessage(std::wstring_view detail)
{
    const JsonValue document = JsonValue::Parse(detail).value_or(JsonValue());
    const std::optional<std::wstring> message = document[L"message"].AsString();
    return {
        .type = document[L"type"].StringOrEmpty(),
        .verify_method = document[L"verify_method"].StringOrEmpty(),
        .message = message ? L"<center>" + KeepSimpleFormatting(*message) + L"</center>" : std::wstring(),
    };
}

} // namespace qel
