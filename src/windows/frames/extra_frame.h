#pragma once

#include "engine/install/install_prompt_interface.h"
#include "engine/lists/size_account.h"
#include "games/game.h"
#include "login/services/login_prompt.h"
#include "services/companion/companion.h"
#include "services/report/error_info.h"
#include "windows/frames/base_frame.h"
#include "windows/frames/run_prompts.h"

#include <functional>

namespace qel {

/// When the game's window is nothing but a web page, plain messages come in the custom popup, which matches it.
void SetWebViewOnlyMode(bool on);
bool IsWebViewOnlyMode();

/// Every question, notice and warning: each `Show…` is modal over the owner, which may be null.
/// Some go to the companion app instead while one is attached.
class CExtraFrame : public CBaseFrame
{
public:
    explicit CExtraFrame(HWND owner = nullptr);

    /// Text from outside goes through `EscapeHtml` first. Setting the event `auto_close` answers `Cancel`.
    Answer ShowMessageBox(const std::wstring& html, Buttons buttons = Buttons::Ok, Look look = Look::Notice,
                          HANDLE auto_close = nullptr);

    /// Tells the player of `failure`; or, when it looks like a disk's fault and drives report trouble, of those
    /// drives. Gives the failure as it was told, which the run reports in its place.
    Failure ShowFailure(const Failure& failure);

    /// Tells the player of `failure` as it stands, in the companion app while one is attached.
    void ShowErrorInfo(const Failure& failure);

    // Before an install

    TermsAnswer ShowStipulation(const std::wstring& address);
    bool ShowSpecWarning(const SpecWarning& warning);

    /// `restart_to_recover` answers whether a recover run has taken over; the pane then closes, declined.
    bool ShowSetupPath(SetupState& state, const std::function<bool()>& restart_to_recover);
    void ShowHddLack(const SetupState& state);

    // Patching, starting and recovering

    void ShowPatchDriveLack(const std::vector<SizeShortage>& drives);
    void ShowGameMaintenance(const GameMaintenanceInfo& maintenance);
    RecoverChoice ShowRecoverNotice(const std::wstring& game_name);
    RecoverChoice ShowRecoverConfirm(const std::wstring& game_name, const std::wstring& folder);

    // Logging in

    VopassAnswer ShowVopass(const LoginContext& login, const std::wstring& machine_id);
    NoticeChoice ShowVopassComplete();
    NoticeChoice ShowRegisteredPC();
    void ShowOtpAlert(const LoginContext& login);
    void ShowExecutionTokenErrorAlert();
    void ShowGameRestrictionAlert(const LoginContext& login, const std::wstring& html, GameRestrictionKind kind);

private:
    Answer Ask(const CompanionQuestion& question, HANDLE auto_close = nullptr);

    template <typename Pane>
    Pane* CreatePaneFrame(Text title)
    {
        return Open<Pane>(owner_, title, Pane::kLayout, std::nullopt);
    }

    /// Makes the pane, has `fill` fill it, and runs it.
    template <typename Pane, typename Fill>
    Answer Run(Text title, Fill fill)
    {
        Pane* pane = CreatePaneFrame<Pane>(title);
        if (!pane)
            return Answer::Cancel;
        fill(*pane);
        return DoModal();
    }

    template <typename Pane>
    NoticeChoice RunCountdown();

    /// One form of the setup pane, in the form that `state.kind` asks for.
    Answer ShowSetupForm(SetupState& state, bool& companion_ticked, const std::function<bool()>& restart_to_recover);

    Answer DoModal();
    void OnClose(Answer answer) override;

    const HWND owner_;
    bool owner_was_enabled_ = false;
};

/// `CExtraFrame::ShowMessageBox` without an owner, for a text of the resource library.
Answer ShowMessageBox(Text text, Buttons buttons = Buttons::Ok, Look look = Look::Notice);

} // namespace qel
