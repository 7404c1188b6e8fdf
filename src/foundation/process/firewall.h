#pragma once

#include <string>

namespace qel {

/// Makes sure that Windows Firewall's current profile lets the program accept connections.
/// Needs COM on the calling thread.
bool AddFirewallException(const std::wstring& program_path, const std::wstring& display_name);

} // namespace qel
