#pragma once

#include "engine/install/install_prompt_interface.h"
#include "games/game.h"
#include "login/client/login_prompt.h"

#include <functional>

namespace qel {

/// Puts the lower layers' questions to the player in skinned windows.
class SkinnedPrompts final : public InstallPromptInterface,
                             public SpecWarningPromptInterface,
                             public LoginPromptInterface
{
public:
    /// For the folder pane's recover button: true when a recover run has taken over, and the pane closes.
    explicit SkinnedPrompts(std::function<bool()> restart_to_recover = [] { return false; })
        : restart_to_recover_(std::move(restart_to_recover))
    {
    }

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
    std::optional<std::wstring> ShowVopass(const LoginContext& login, const std::wstring& machine_id) override;
    NoticeChoice ShowVopassComplete(HWND owner) override;
    NoticeChoice ShowRegisteredPC(HWND owner) override;

private:
    const std::function<bool()> restart_to_recover_;
};

} // namespace qel
