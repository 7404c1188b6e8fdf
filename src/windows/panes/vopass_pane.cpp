#include "windows/panes/vopass_pane.h"

#include "foundation/base/enums.h"
#include "foundation/text/format.h"
#include "foundation/text/html.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "services/settings/settings.h"
#include "ui/controls/qel_progress_ctrl.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::wstring_view kTitleLine = L"text_zorun_otp_title_alert_message";

/// The error's detail when no answer of the service is to blame.
constexpr uint32_t kNoAnswerDetail = UINT32_MAX;

constexpr uint32_t kServiceFaults[] = {4000, 4001, 5000, 5001, 6000, 6001, ToNumber(VopassCode::NoAnswer)};

/// Empty for a failure that the player isn't told about.
std::wstring ExplainFailure(VopassCode code)
{
    switch (code)
    {
    case VopassCode::TooManyWrongEntries:
        return LoadString(Text::CodeTooManyWrongEntries);
    case VopassCode::TimedOut:
        return LoadString(Text::CodeTimedOut);
    case VopassCode::SerialMismatch:
    case VopassCode::SerialUnknown:
        return Format(LoadString(Text::CodeSerialMismatch),
                      EscapeHtml(GetSetting(Setting::SecurityCenterUrl) + L"/vopass/index.aspx"));
    case VopassCode::Maintenance:
        return LoadString(Text::CodeServiceMaintenance);
    default:
        return std::ranges::count(kServiceFaults, ToNumber(code)) ? LoadString(Text::CodeServiceFault) : std::wstring();
    }
}

} // namespace

bool CExtraPaneVopass::Start(const LoginContext& login, const std::wstring& machine_id)
{
    login_ = login;
    ShowTitle();
    ShowCode(0);
    ShowCountdown();
    timer_ = SetTimer(0, 1s);

    if (!client_.Begin(login.passport, login.game_code, machine_id))
        return true; // a request that failed ends the pane at the first tick

    VopassResult first;
    client_.TakeResult(first);
    if (first.return_code != VopassCode::Waiting)
        HandleAnswer(first);
    else if (client_.StartPolling())
        ShowCode(first.otp_code);
    else
        Fail(std::nullopt);
    return timer_ != 0;
}

void CExtraPaneVopass::OnTimer(TimerId, uint32_t)
{
    VopassResult answer;
    if (client_.TakeResult(answer))
        HandleAnswer(answer);
    else if (client_.LastExchangeOk())
        HandleAnswer({.return_code = VopassCode::Waiting});
    else
        Fail(std::nullopt);
}

void CExtraPaneVopass::HandleAnswer(const VopassResult& answer)
{
    switch (answer.return_code)
    {
    case VopassCode::Confirmed:
        KillTimer(timer_);
        failure_.reset();
        game_token_ = answer.passport;
        return Close(Answer::Confirm);

    case VopassCode::Waiting:
        // Running out ends nothing: that is for the service to say.
        ShowCountdown();
        seconds_left_ -= seconds_left_ > 0;
        return;

    case VopassCode::WrongEntry:
        ++wrong_entries_;
        ShowTitle();
        [[fallthrough]];
    case VopassCode::NewCode:
        seconds_left_ = kFullSeconds - 1;
        ShowCode(answer.otp_code);
        return ShowCountdown();

    default:
        return Fail(answer.return_code);
    }
}

void CExtraPaneVopass::Fail(std::optional<VopassCode> code)
{
    KillTimer(timer_);
    failure_ = CQELLogReporter::GetInstance().InCurrentStage({.detail = code ? ToNumber(*code) : kNoAnswerDetail,
                                                              .result = ErrorResult::OneTimeCode,
                                                              .code = ErrorCode::OneTimeCode});
    if (const std::wstring message = code ? ExplainFailure(*code) : std::wstring(); !message.empty())
        Ask(message, Buttons::Ok, Look::Plain);
    Close(Answer::Cancel);
}

void CExtraPaneVopass::OnClick(std::wstring_view button)
{
    if (button == L"btn_security_center")
        OpenLoggedIn(login_, LoadString(Text::SecuritySettingsUrl));
    else if (button == L"btn_register_pc")
        OpenLoggedIn(login_, LoadString(Text::RegisterPcUrl));
    else if (button != L"btn_close")
        return;
    Close(Answer::Cancel);
}

void CExtraPaneVopass::ShowTitle() const
{
    SetText(kTitleLine,
            Format(LoadString(wrong_entries_ ? Text::CodePromptWithErrors : Text::CodePrompt), wrong_entries_));
    Mark(kTitleLine, LoadString(Text::CodeServiceName), kWhite, Weight::Bold);
    Mark(kTitleLine, Format(LoadString(Text::CodeErrorCount), wrong_entries_), kRed);
}

void CExtraPaneVopass::ShowCode(uint32_t code) const
{
    SetText(L"txt_vopass_code", Format(L"%04u", code));
}

void CExtraPaneVopass::ShowCountdown() const
{
    SetText(L"txt_second", std::to_wstring(seconds_left_));
    if (auto* bar = FindChild<CQelProgressCtrl>(L"progress"))
        bar->SetPos((seconds_left_ * CQelProgressCtrl::kFull + kFullSeconds / 2) / kFullSeconds);
}

} // namespace qel
