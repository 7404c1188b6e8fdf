#pragma once

#include <string>

namespace qel {

/// Who may run `program`, and who the player is: what support needs to know when a game won't start.
std::wstring DescribeAccess(const std::wstring& program);

} // namespace qel
