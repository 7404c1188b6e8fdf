#pragma once

#include "engine/install/install_prompt_interface.h"
#include "games/game.h"
#include "login/services/login_prompt.h"
#include "windows/frames/run_prompts.h"

#include <functional>

namespace qel {

/// Puts every question and notice of the launcher to the player: in skinned windows, or in the system's own where
/// the prompt asks for those.
class SkinnedPrompts final : public InstallPromptInterface,
                             public SpecWarningPromptInterface,
                             public LoginPromptInterface,
                             public RecoverPromptInterface
{
public:
    /// For the folder pane's recover button: true when a recover run has taken over, and the pane closes.
    explicit SkinnedPrompts(std::function<bool()> restart_to_recover = [] { return false; })
        : restart_to_recover_(std::move(restart_to_recover))
    {
    }

    Answer ShowMessageBox(const std::wstring& html, Buttons buttons, Look look) override;
    bool ShowSystemBox(const std::wstring& text, const std::wstring& caption, SystemBox box) override;

    TermsAnswer ShowStipulation(const std::wstring& address) override;
    bool ShowSetupPath(SetupState& state) override;
    void ShowHddLack(const SetupState& state) override;
    bool Confirm(const std::wstring& question) override;
    void ShowInstall(InstallManager& manager, const InstallFrame& frame) override;

    bool ContinueDespite(const SpecWarning& warning) override;

    void ShowMessage(const std::wstring& html) override;
    void ShowExecutionTokenErrorAlert() override;
    void ShowOtpAlert(const LoginContext& login) override;
    void ShowGameRestrictionAlert(const LoginContext& login, const std::wstring& html,
                                  GameRestrictionKind kind) override;
    VopassAnswer ShowVopass(const LoginContext& login, const std::wstring& machine_id) override;
    NoticeChoice ShowVopassComplete(HWND owner) override;
    NoticeChoice ShowRegisteredPC(HWND owner) override;

    RecoverChoice ShowRecoverNotice(const std::wstring& game_name) override;
    RecoverChoice ShowRecoverConfirm(const std::wstring& game_name, const std::wstring& folder) override;
    std::optional<std::wstring> BrowseForFolder(const std::wstring& title) override;

private:
    const std::function<bool()> restart_to_recover_;
};

} // namespace qel
