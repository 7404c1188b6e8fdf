#pragma once

#include <string>
#include <string_view>

namespace qel {

/// The first IPv4 address of the host of `url`, dotted; for the bare text "localhost", this machine's own address.
/// Empty when there is none.
std::wstring ResolveHostAddress(std::wstring_view url);

} // namespace qel
