#pragma once

#include "login/services/login_prompt.h"

namespace qel {

struct LoginOutcome
{
    /// False stops the game start; the player has been told why, unless it failed.
    bool proceed = false;

    /// Can be empty although the start proceeds: the game then gets the passport and logs in by itself.
    std::wstring token;

    /// Why the start stops, when the service or the one-time code failed rather than the player said no.
    std::optional<Failure> failure;
};

/// Whose words explain that an account must first be verified. A launch with a service value uses our own.
enum class VerifyText
{
    FromServer,
    Local,
};

/// The detail of a refusal that asks for verification.
struct VerifyMessage
{
    std::wstring type;
    std::wstring verify_method;
    std::wstring message; ///< Centred HTML, with nothing in it but text and simple formatting.
};

/// The launcher's front end to the single-sign-on service.
class CSecurityLogin
{
public:
    /// Trades the passport for a game token in up to four attempts, and shows what the server's answer calls for.
    /// A service that can't be reached doesn't keep the player from the game.
    static LoginOutcome Login(const LoginContext& login, VerifyText verify_text, LoginPromptInterface& prompt);

    /// What `detail`, a JSON document, doesn't hold as a text stays empty.
    static VerifyMessage BuildVerifyMessage(std::wstring_view detail);
};

} // namespace qel
