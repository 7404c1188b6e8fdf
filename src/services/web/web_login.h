#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

/// The publisher's page that logs the player in with `passport` and then goes on to `redirect`.
/// Empty when `redirect` is empty or too long. The result holds a secret: don't log it.
std::wstring BuildWebLoginUrl(std::wstring_view redirect, std::wstring_view passport, uint32_t game_code,
                              std::wstring_view hand_off);

} // namespace qel
