#pragma once

#include "games/game.h"
#include "login/client/login_prompt.h"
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

    /// The page at `address` or, when that doesn't answer, the resource library's own. False without either.
    bool LoadPage(const std::wstring& address);

private:
    void OnClick(std::wstring_view button) override;
    void OnCancel() override;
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
