#include "windows/frames/extra_frame.h"

#include "foundation/machine/disk_health.h"
#include "foundation/text/html.h"
#include "foundation/text/strings.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "windows/panes/alert_panes.h"
#include "windows/panes/disk_space_panes.h"
#include "windows/panes/message_box_pane.h"
#include "windows/panes/notice_panes.h"
#include "windows/panes/setup_pane.h"
#include "windows/panes/vopass_pane.h"
#include "windows/popup/custom_popup.h"

namespace qel {
namespace {

bool web_view_only_mode = false;

/// Gives the edit fields of a pane their grey text.
class CExtraView : public CView
{
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        if (message.id != WM_CTLCOLOREDIT)
            return CView::ProcessWindowMessage(message);

        constexpr COLORREF kEditText = RGB(73, 73, 73);
        const LRESULT brush = CallDefault(message);
        SetTextColor(reinterpret_cast<HDC>(message.wparam), kEditText);
        return brush;
    }
};

class ExtraFrameDialogs final : public PaneDialogsInterface
{
public:
    Answer ShowMessageBox(HWND owner, const std::wstring& html, Buttons buttons, Look look, HANDLE auto_close) override
    {
        return CExtraFrame(owner).ShowMessageBox(html, buttons, look, auto_close);
    }
    Failure ShowFailure(HWND owner, const Failure& failure) override { return CExtraFrame(owner).ShowFailure(failure); }
    void ShowPatchDriveLack(HWND owner, const std::vector<SizeShortage>& drives) override
    {
        CExtraFrame(owner).ShowPatchDriveLack(drives);
    }
};

} // namespace

PaneDialogsInterface& FrameDialogs()
{
    static ExtraFrameDialogs dialogs;
    return dialogs;
}

void SetWebViewOnlyMode(bool on)
{
    web_view_only_mode = on;
}

bool IsWebViewOnlyMode()
{
    return web_view_only_mode;
}

Answer ShowMessageBox(Text text, Buttons buttons, Look look)
{
    return CExtraFrame().ShowMessageBox(LoadString(text), buttons, look);
}

CExtraFrame::CExtraFrame(HWND owner) : CBaseFrame(std::make_unique<CExtraView>()), owner_(owner) {}

Answer CExtraFrame::DoModal()
{
    // An owner that another box keeps disabled stays so when this one closes.
    owner_was_enabled_ = IsWindow(owner_) && !EnableWindow(owner_, FALSE);
    ShowCentered(owner_);
    const Answer answer =
        RunUntilClosed({.filter = [](const MSG& message) { return message.message == WM_IME_NOTIFY; }});
    if (std::exchange(owner_was_enabled_, false))
        EnableWindow(owner_, TRUE);
    return answer;
}

void CExtraFrame::OnClose(Answer answer)
{
    // Before the frame goes, or Windows would activate some other program's window.
    if (std::exchange(owner_was_enabled_, false))
    {
        EnableWindow(owner_, TRUE);
        SetForegroundWindow(owner_);
    }
    CBaseFrame::OnClose(answer);
}

Answer CExtraFrame::ShowMessageBox(const std::wstring& html, Buttons buttons, Look look, HANDLE auto_close)
{
    return Ask({html, buttons, look}, auto_close);
}

Answer CExtraFrame::Ask(const CompanionQuestion& question, HANDLE auto_close)
{
    const std::wstring& html = question.html;
    const Buttons buttons = question.buttons;
    if (!IsWindowVisible(owner_))
    {
        if (const std::optional<Answer> answer = Companion().Ask(question))
            return *answer;
    }

    // Where the popup can't be made, the skinned box says it instead.
    if (IsWebViewOnlyMode() && buttons == Buttons::Ok)
    {
        const bool game_runs = html == LoadString(Text::PatchGameRunning);
        if (ShowCustomPopupMessage(owner_, game_runs ? LoadString(Text::PatchGameRunningPopup) : html))
            return Answer::Confirm;
    }

    return Run<CExtraPaneMessageBox>(Text::NoticeTitle, [&](CExtraPaneMessageBox& pane) {
        pane.Setup(html, buttons, question.look);
        if (buttons == Buttons::ErrorPage)
            pane.OfferErrorPage(GetErrorPageUrl(question.failure.value_or(Failure())));
        if (auto_close)
            pane.CloseWhenSet(auto_close);
    });
}

void CExtraFrame::ShowErrorInfo(const Failure& error)
{
    const bool connected = IsCompanionConnected();
    const bool has_help_page = CLocaleManager::GetInstance().GetRegion() == Region::Korea;
    if (!connected && IsWebViewOnlyMode() && has_help_page &&
        ShowCustomPopupError(owner_, GetErrorMessage(error), GetErrorCodeText(error), GetErrorPageUrl(error)))
        return;

    Ask({.html = EscapeHtml(connected ? GetErrorMessage(error) : GetErrorMessageText(error)),
         .buttons = has_help_page ? Buttons::ErrorPage : Buttons::Ok,
         .look = Look::Notice,
         .failure = error});
}

Failure CExtraFrame::ShowFailure(const Failure& failure)
{
    ToldFailure told = ChooseWhatIsTold(failure);
    ShowErrorInfo(told.shown);
    return std::move(told.reported);
}

TermsAnswer CExtraFrame::ShowStipulation(const std::wstring& address)
{
    auto* pane = CreatePaneFrame<CExtraPaneStipulation>(Text::TermsTitle);
    if (!pane || !pane->LoadPage(address))
        return TermsAnswer::Unavailable;
    const Answer answer = DoModal();
    if (pane->WasUnavailable())
        return TermsAnswer::Unavailable;
    return answer == Answer::Confirm ? TermsAnswer::Accepted : TermsAnswer::Declined;
}

bool CExtraFrame::ShowSpecWarning(const SpecWarning& warning)
{
    std::optional<Answer> answer = Companion().AskSpecWarning(warning);
    if (!answer)
        answer = Run<CExtraPaneSpecWarning>(Text::NoticeTitle, [&](auto& pane) { pane.SetContent(warning); });
    return answer == Answer::Confirm;
}

bool CExtraFrame::ShowSetupPath(SetupState& state, const std::function<bool()>& restart_to_recover)
{
    bool companion_ticked = true;
    if (state.kind == SetupKind::Fits)
    {
        const Answer answer = ShowSetupForm(state, companion_ticked, restart_to_recover);
        // The short form gives way to the long one, once, when the download turns out not to fit; to the notice when
        // the sizes that came meanwhile fit nowhere.
        if (state.kind == SetupKind::Fits)
            return answer == Answer::Confirm;
    }
    if (state.kind != SetupKind::ChooseBothFolders)
    {
        ShowHddLack(state);
        return false;
    }
    return ShowSetupForm(state, companion_ticked, restart_to_recover) == Answer::Confirm;
}

Answer CExtraFrame::ShowSetupForm(SetupState& state, bool& companion_ticked,
                                  const std::function<bool()>& restart_to_recover)
{
    auto* pane = CreatePaneFrame<CExtraPaneSetup>(Text::SetupTitle);
    if (!pane)
        return Answer::Cancel;

    pane->SetFolderInfo(state, companion_ticked, restart_to_recover);
    const Answer answer = DoModal();
    companion_ticked = pane->IsCompanionTicked();
    return answer;
}

void CExtraFrame::ShowHddLack(const SetupState& state)
{
    const uint64_t both_sizes = state.download_size + state.required_size;
    if (Companion().ReportDiskSpaceNeeded(both_sizes))
        return;

    const bool download_only = state.kind == SetupKind::NoRoomForDownload;
    const uint64_t required = download_only ? state.download_size : both_sizes;
    const std::wstring folder = download_only ? state.download_path : std::wstring();
    if (IsWebViewOnlyMode() && ShowCustomPopupInstallDiskLack(owner_, required, ListFreeSpace(folder)))
        return;

    Run<CExtraPaneHddLack>(Text::SetupTitle, [&](auto& pane) {
        pane.SetLackInfo(required, folder);
        pane.ResizeFrame(CExtraPaneHddLack::FrameSize(download_only ? 1 : state.drive_count));
    });
}

void CExtraFrame::ShowPatchDriveLack(const std::vector<SizeShortage>& drives)
{
    if (Companion().ReportDiskShortage(drives))
        return;

    std::vector<DriveSpaceEntry> entries;
    entries.reserve(drives.size());
    for (const SizeShortage& shortage : drives)
        entries.push_back({shortage.drive, shortage.lacking_bytes});
    if (IsWebViewOnlyMode() && (entries.empty() || ShowCustomPopupPatchDiskLack(owner_, entries)))
        return;

    Run<ExtraPanePatchDriveSizeLack>(Text::SetupTitle, [&](auto& pane) { pane.SetDriveList(entries); });
}

void CExtraFrame::ShowGameMaintenance(const GameMaintenanceInfo& maintenance)
{
    if (!IsCompanionConnected())
        Run<ExtraPaneGameMaintenance>(Text::NoticeTitle, [&](auto& pane) { pane.SetInfo(maintenance); });
}

RecoverChoice CExtraFrame::ShowRecoverNotice(const std::wstring& game_name)
{
    const Answer answer = Run<ExtraPaneRecoverNotice>(Text::NoticeTitle, [&](auto& pane) { pane.SetGame(game_name); });
    return answer == Answer::Confirm ? RecoverChoice::Search : RecoverChoice::GiveUp;
}

RecoverChoice CExtraFrame::ShowRecoverConfirm(const std::wstring& game_name, const std::wstring& folder)
{
    if (IsCompanionConnected())
        return RecoverChoice::Recover;

    auto* pane = CreatePaneFrame<ExtraPaneRecoverConfirm>(Text::NoticeTitle);
    if (!pane)
        return RecoverChoice::GiveUp;

    pane->SetFolder(game_name, folder);
    if (DoModal() == Answer::Confirm)
        return RecoverChoice::Recover;
    return pane->WantsSearch() ? RecoverChoice::Search : RecoverChoice::GiveUp;
}

VopassAnswer CExtraFrame::ShowVopass(const LoginContext& login, const std::wstring& machine_id)
{
    auto* pane = CreatePaneFrame<CExtraPaneVopass>(Text::OneTimeCodeTitle);
    if (!pane)
        return std::optional<std::wstring>();

    // A first answer that ends it has been shown by then, and leaves nothing to wait for.
    if (pane->Start(login, machine_id))
        DoModal();
    Destroy();
    if (const std::optional<Failure>& failure = pane->Failed())
        return *failure;
    return pane->GameToken();
}

template <typename Pane>
NoticeChoice CExtraFrame::RunCountdown()
{
    Pane* pane = CreatePaneFrame<Pane>(Text::RegisteredPcTitle);
    if (!pane)
        return NoticeChoice::ShowAgain;

    DoModal();
    return pane->IsDontOpenChecked() ? NoticeChoice::DontShowAgain : NoticeChoice::ShowAgain;
}

NoticeChoice CExtraFrame::ShowVopassComplete()
{
    return RunCountdown<CExtraPaneVopassComplete>();
}

NoticeChoice CExtraFrame::ShowRegisteredPC()
{
    return RunCountdown<CExtraPaneRegisteredPC>();
}

void CExtraFrame::ShowOtpAlert(const LoginContext& login)
{
    Run<ExtraPaneOtpAlert>(Text::NoticeTitle, [&](auto& pane) { pane.SetContent(login); });
}

void CExtraFrame::ShowExecutionTokenErrorAlert()
{
    Run<ExtraPaneExecutionTokenErrorAlert>(Text::NoticeTitle, [](auto& pane) { pane.SetMessages(); });
}

void CExtraFrame::ShowGameRestrictionAlert(const LoginContext& login, const std::wstring& html,
                                           GameRestrictionKind kind)
{
    Run<ExtraPaneGameRestrictionAlert>(Text::NoticeTitle, [&](auto& pane) { pane.SetContent(login, html, kind); });
}

} // namespace qel
