#pragma once

#include <string_view>

namespace qel {

/// Registers this machine with the secure-login service, for the account that `token` was issued to. Shows nothing.
/// True when the service accepted it.
bool RegisterMachine(std::wstring_view token);

} // namespace qel
