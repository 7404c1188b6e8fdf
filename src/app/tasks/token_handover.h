#pragma once

#include <optional>
#include <string>

namespace qel {

/// Puts a token into a new file that only this user and administrators can read, and gives the "MPF:<number>" by which
/// the game finds it. Empty when no file could be written.
std::optional<std::wstring> WriteTokenHandoverFile(std::wstring_view token);

} // namespace qel
