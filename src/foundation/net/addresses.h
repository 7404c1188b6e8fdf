#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

/// The first IPv4 address of the host of `url`, dotted; for the bare text "localhost", this machine's own address.
/// Empty when there is none.
std::wstring ResolveHostAddress(std::wstring_view url);

/// The publisher's page that logs the player in with `passport` and then goes on to `redirect`.
/// Empty when `redirect` is empty or too long. The result holds a secret: don't log it.
std::wstring BuildWebLoginUrl(std::wstring_view redirect, std::wstring_view passport, uint32_t game_code,
                              std::wstring_view hand_off);

} // namespace qel
