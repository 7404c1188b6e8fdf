#pragma once

#include "login/services/login_prompt.h"

namespace qel {

/// Trades the web token of a sign-in launch token for the ticket that the game gets in its place.
/// Empty on failure, which has then been shown, unless the service said yes and sent no ticket.
std::wstring IssueTicketByWebToken(const std::wstring& web_token, const std::wstring& game_id,
                                   LoginPromptInterface& prompt);

/// Shows the message for a refusal with this HTTP status (0 when there was no answer) and this body.
void ReportTicketError(uint32_t status, std::string_view reply, LoginPromptInterface& prompt);

} // namespace qel
