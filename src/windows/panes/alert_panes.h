#pragma once

#include "foundation/base/pending.h"
#include "games/game.h"
#include "login/services/login_prompt.h"
#include "windows/panes/extra_pane.h"

namespace qel {

/// Says that the PC misses one of the game's requirements. To confirm, which takes a click, is to go on regardless.
class CExtraPaneSpecWarning : public PagePane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_spec_warning";

    void SetContent(const SpecWarning& warning);

private:
    void OnClick(std::wstring_view button) override;
    void OnConfirm() override;

    bool about_directx_ = false;
};

/// The terms of use.
class CExtraPaneStipulation : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_policyterms";

    /// The page at `address` or, when that doesn't answer, the resource library's own. The window shows meanwhile,
    /// with its agree button disabled until a page shows. False without a browser.
    bool LoadPage(const std::wstring& address);

    /// A page shows, once the terms' server has answered.
    bool ShowsPage() const { return shown_; }

    /// Neither page could be shown, and the window closed for that.
    bool WasUnavailable() const { return unavailable_; }

private:
    void OnClick(std::wstring_view button) override;
    void OnConfirm() override;
    void OnCancel() override;
    void OnTimer(TimerId timer, uint32_t cookie) override;

    CHtmlCtrl* browser_ = nullptr;
    std::wstring address_;
    std::optional<Pending<bool>> available_; ///< The terms' server is asked beside the window.
    bool shown_ = false;
    bool unavailable_ = false;
};

/// Says that the account's security settings keep this PC out.
class ExtraPaneOtpAlert : public PagePane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_otp_alert";

    void SetContent(const LoginContext& login);

private:
    void OnClick(std::wstring_view button) override;

    LoginContext login_;
};

class ExtraPaneExecutionTokenErrorAlert : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_execution_token_error_alert";

    void SetMessages();

private:
    void OnClick(std::wstring_view button) override;
};

/// Gives the login server's reason why this account may not play.
class ExtraPaneGameRestrictionAlert : public PagePane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_game_restriction_alert";

    void SetContent(const LoginContext& login, std::wstring_view html, GameRestrictionKind kind);

private:
    void OnClick(std::wstring_view button) override;

    LoginContext login_;
};

} // namespace qel
