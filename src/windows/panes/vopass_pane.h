#pragma once

#include "login/services/login_prompt.h"
#include "login/services/vopass_api.h"
#include "windows/panes/extra_pane.h"

namespace qel {

/// Shows the one-time code, and waits for the player to confirm it on their phone.
class CExtraPaneVopass : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_vopass";

    /// Asks the service for a code. False when its first answer has already ended the matter.
    bool Start(const LoginContext& login, const std::wstring& machine_id);

    /// Empty unless the code was confirmed.
    const std::optional<std::wstring>& GameToken() const { return game_token_; }

    /// Why the code couldn't be confirmed, once that is so.
    const std::optional<Failure>& Failed() const { return failure_; }

private:
    static constexpr uint32_t kFullSeconds = 60;

    void OnClick(std::wstring_view button) override;
    void OnTimer(TimerId timer, uint32_t cookie) override;

    void HandleAnswer(const VopassResult& answer);
    void Fail(std::optional<VopassCode> code);

    void ShowTitle() const;
    void ShowCode(uint32_t code) const;
    void ShowCountdown() const;

    LoginContext login_;
    CVopassApi client_;
    TimerId timer_ = 0;
    uint32_t seconds_left_ = kFullSeconds;
    uint32_t wrong_entries_ = 0;
    std::optional<std::wstring> game_token_;
    std::optional<Failure> failure_;
};

} // namespace qel
