#pragma once

#include <optional>
#include <string>

namespace qel {

/// The program file of the process that started this one. Empty when that has ended or may not be asked.
std::optional<std::wstring> GetParentProcessPath();

} // namespace qel
