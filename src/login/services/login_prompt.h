#pragma once

#include "foundation/base/result.h"
#include "foundation/base/win32.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// Who is starting which game.
struct LoginContext
{
    std::wstring passport;
    uint32_t game_code = 0;
    HWND owner = nullptr; ///< Owns the panes that are shown for this login.
};

/// Which button the game restriction alert offers.
enum class GameRestrictionKind : uint32_t
{
    ConfirmOnly = 0,
    SelfCertification = 5,
};

/// The state of a notice's "do not show again" box when it closed.
enum class NoticeChoice
{
    ShowAgain,
    DontShowAgain,
};

/// The new game token of a one-time code; none when the player closed it, and a failure when the code couldn't be
/// confirmed.
using VopassAnswer = Result<std::optional<std::wstring>>;

/// What the login has to show or ask. Every call is modal, on the thread that is logging in.
class LoginPromptInterface
{
public:
    virtual ~LoginPromptInterface() = default;

    /// The confirm-only message box, in look 2 and without an owner.
    virtual void ShowMessage(const std::wstring& html) = 0;

    /// Without an owner.
    virtual void ShowExecutionTokenErrorAlert() = 0;

    virtual void ShowOtpAlert(const LoginContext& login) = 0;

    /// `html` is safe to put into a page as it is.
    virtual void ShowGameRestrictionAlert(const LoginContext& login, const std::wstring& html,
                                          GameRestrictionKind kind) = 0;

    /// Takes the player through the one-time code with a `CVopassApi`.
    virtual VopassAnswer ShowVopass(const LoginContext& login, const std::wstring& machine_id) = 0;

    virtual NoticeChoice ShowVopassComplete(HWND owner) = 0;
    virtual NoticeChoice ShowRegisteredPC(HWND owner) = 0;
};

} // namespace qel
