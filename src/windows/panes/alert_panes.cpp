/*
 * Fills the alert panes and turns clicks on their buttons into answers or web pages. A pane is
 * filled first, and that step stores what a later click relies on, such as the login or the kind
 * of warning. `OnClick` then handles the pane's own buttons by name and leaves the rest to the
 * base class. The terms pane also works over time: a background check and a timer decide when its
 * agree button comes to life.
 */
#include "windows/panes/alert_panes.h"

#include "foundation/base/shared_tables.h"
#include "foundation/machine/system_info_reader.h"
#include "foundation/net/remote_file.h"
#include "foundation/process/shell.h"
#include "foundation/system/os_version.h"
#include "foundation/text/format.h"
#include "foundation/text/html.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/settings/settings.h"

namespace qel {
namespace {

constexpr Size kDirectXWarningSize{480, 360};
constexpr int kJapaneseWarningWidth = 510;
constexpr std::wstring_view kAgree = L"btn_stipulation_agree";

/// What the game asks for, and what this PC has.
using SpecLines = std::pair<std::wstring, std::wstring>;

// An unknown name gives an empty line rather than a sentence with a gap in it. The name is escaped
// here because the result is placed in HTML.
std::wstring FormatIfKnown(Text format, std::wstring_view name)
{
    return name.empty() ? std::wstring() : Format(LoadString(format), EscapeHtml(name));
}

SpecLines DescribeWindowsMiss(const SpecWarning& warning)
{
    const std::wstring required = FormatIfKnown(warning.x64_only ? Text::SpecNeedsWindows64 : Text::SpecNeedsWindows,
                                                FindVersionName(kOsVersionNames, warning.os_version));
    // Equal version keys are enough; only a lower one on this PC counts as too old.
    const bool too_old = warning.os_version > GetOsVersionKey();
    const bool too_narrow = warning.x64_only && !IsNativeX64();
    // With neither fault found, only the requirement is told.
    if (!too_old && !too_narrow)
        return {required, {}};

    const Text old_text = warning.x64_only ? Text::SpecHasOldWindows64 : Text::SpecHasOldWindows;
    // Being 32-bit outranks being old, and this text covers both. For a game that is `x64_only`, a
    // 32-bit PC with a recent Windows gets `SpecHasWindows32`, one with an old Windows
    // `SpecHasOldWindows32`, and an old 64-bit PC `SpecHasOldWindows64`.
    const Text narrow_text = too_old ? Text::SpecHasOldWindows32 : Text::SpecHasWindows32;
    return {required, FormatIfKnown(too_narrow ? narrow_text : old_text, GetOsDisplayName(OsNameDetail::NameOnly))};
}

SpecLines DescribeDirectXMiss(const SpecWarning& warning)
{
    SystemInfoReader reader;
    // Some systems' diagnostics give 0, which is no version to show.
    const uint32_t present = reader.OpenDxDiag() ? reader.GetDirectXMajorVersion() : 0;
    return {
        FormatIfKnown(Text::SpecNeedsDirectX, FindVersionName(kDirectXNames, static_cast<int32_t>(warning.dx_version))),
        present ? Format(LoadString(Text::SpecHasDirectX), present) : std::wstring()};
}

} // namespace

void CExtraPaneSpecWarning::SetContent(const SpecWarning& warning)
{
    about_directx_ = warning.kind == SpecWarning::Kind::DirectX;
    if (about_directx_)
    {
        const bool japanese = CLocaleManager::GetInstance().GetRegion() == Region::Japan;
        // 510 by 360 in Japan, 480 by 360 elsewhere; the Windows warning keeps the size of its
        // layout.
        ResizeFrame({japanese ? kJapaneseWarningWidth : kDirectXWarningSize.width, kDirectXWarningSize.height});
    }

    const auto [required, present] = about_directx_ ? DescribeDirectXMiss(warning) : DescribeWindowsMiss(warning);
    // Both parts are already HTML, so they aren't escaped again. An empty `present` leaves the
    // second line blank.
    ShowFragment(L"html_msg", {L"spec_warning.html", L"SpecWarning", L"SpecWarningContentTable"},
                 Format(L"&nbsp;&nbsp;%s\r\n&nbsp;&nbsp;%s", required, present));
    SetText(L"txt_spec_warning_msg", about_directx_ ? Text::SpecDirectXAdvice : Text::SpecWindowsAdvice);
    ShowChild(about_directx_ ? L"btn_service_page" : L"btn_cancel");
}

void CExtraPaneSpecWarning::OnClick(std::wstring_view button)
{
    if (button == L"btn_ignore_and_continue")
        Close(Answer::Confirm);
    else if (button == L"btn_service_page")
        OnConfirm();
    else
        PagePane::OnClick(button);
}

// Confirming here means going to see the help page, not playing on, so it answers `Cancel`. Only
// the ignore button answers `Confirm`.
void CExtraPaneSpecWarning::OnConfirm()
{
    if (about_directx_)
        ShellOpen(GetSetting(Setting::HelpSiteUrl) + L"/Download/GraphicDownload");
    Close(Answer::Cancel);
}

bool CExtraPaneStipulation::LoadPage(const std::wstring& address)
{
    constexpr Milliseconds kPoll = 50ms;
    SetText(L"text_stipulation_qel_message", Text::TermsIntroduction);
    browser_ = FindChild<CHtmlCtrl>(L"html_stipulation");
    // False tells the caller that there is no browser to show terms in; no check or timer has been
    // started by then.
    if (!browser_)
        return false;

    browser_->MoveBrowserWindow();
    EnableButton(kAgree, false);
    address_ = address;
    // The check runs beside the window, with its own copy of the address, so a slow server doesn't
    // freeze the pane. It must be in place before the timer starts, since `OnTimer` reads
    // `available_` without testing it.
    available_.emplace(Pending<bool>::Start([address] { return IsUrlAvailable(address); }));
    SetTimer(0, kPoll);
    return true;
}

void CExtraPaneStipulation::OnTimer(TimerId timer, uint32_t)
{
    const std::optional<bool> available = available_->Peek();
    if (!available)
        return;

    // The timer has done its work once there is an answer; left running, it would navigate again
    // every 50 ms.
    KillTimer(timer);
    // `stipulation.html` is tried both when the address can't be had and when the browser fails to
    // open it. Either page counts as shown.
    shown_ = (*available && browser_->Navigate(address_)) || browser_->Navigate(L"stipulation.html");
    unavailable_ = !shown_;
    // Closes directly rather than through `OnCancel`, which would ask the player about leaving.
    if (unavailable_)
        return Close(Answer::Cancel);

    EnableButton(kAgree, true);
}

/// Nobody agrees to terms that they haven't been shown.
void CExtraPaneStipulation::OnConfirm()
{
    if (shown_)
        Close(Answer::Confirm);
}

void CExtraPaneStipulation::OnClick(std::wstring_view button)
{
    if (button == kAgree)
        OnConfirm();
    else if (button == L"btn_stipulation_cancel")
        OnCancel();
    else
        CExtraPane::OnClick(button);
}

void CExtraPaneStipulation::OnCancel()
{
    // `Confirm` means leave here; any other answer keeps the terms open.
    if (Ask(LoadString(Text::CancelInstallQuestion), Buttons::LeaveOrStay) == Answer::Confirm)
        Close(Answer::Cancel);
}

void ExtraPaneOtpAlert::SetContent(const LoginContext& login)
{
    login_ = login;
    ShowFragment(L"html_alert_message", {L"otp_alert.html", L"OTPAlert", L"OTPAlertContentTable"},
                 LoadString(Text::OtpAlert));
    SetText(L"txt_alert_message_restriction", Text::OtpAlertRestriction);
    SetText(L"txt_alert_message_suggestion", Text::OtpAlertSuggestion);
}

void ExtraPaneOtpAlert::OnClick(std::wstring_view button)
{
    // This branch doesn't close the alert itself, unlike the confirm button.
    if (button == L"btn_setting_change")
        OpenLoggedIn(login_, LoadString(Text::SecuritySettingsUrl));
    else if (button == L"btn_alert_confirm")
        OnCancel();
    else
        PagePane::OnClick(button);
}

void ExtraPaneExecutionTokenErrorAlert::SetMessages()
{
    SetText(L"text_execution_token_error_message_main", Text::ExecutionTokenError);
    SetText(L"text_execution_token_error_message_bracket", Text::ExecutionTokenErrorHint);
}

void ExtraPaneExecutionTokenErrorAlert::OnClick(std::wstring_view button)
{
    if (button == L"btn_alert_confirm")
        OnCancel();
    else
        CExtraPane::OnClick(button);
}

void ExtraPaneGameRestrictionAlert::SetContent(const LoginContext& login, std::wstring_view html,
                                               GameRestrictionKind kind)
{
    login_ = login;
    // At most one of the two buttons shows, as `kind` decides.
    ShowChild(L"btn_confirm_only", kind == GameRestrictionKind::ConfirmOnly);
    ShowChild(L"btn_self_certification", kind == GameRestrictionKind::SelfCertification);
    // The frame is fitted only when the fragment could be shown, as its height comes from that
    // content.
    if (ShowFragment(L"html_error_msg", {L"game_restriction.html", L"GameRestriction", L"GameRestrictionContentTable"},
                     html))
        FitFrameToContent();
}

void ExtraPaneGameRestrictionAlert::OnClick(std::wstring_view button)
{
    const bool certify = button == L"btn_self_certification";
    if (certify)
        OpenLoggedIn(login_, Format(LoadString(Text::SelfCertificationUrl), login_.game_code));

    // Certifying opens the page and then closes the alert as the plain confirm button does, so the
    // answer doesn't tell the two apart.
    if (certify || button == L"btn_confirm_only")
        OnConfirm();
    else
        PagePane::OnClick(button);
}

} // namespace qel
