#pragma once

#include <optional>
#include <string>

namespace qel {

/// Lets the player pick a folder, starting from `initial` if there is one. Empty when they cancel.
/// The path has no trailing backslash, so a drive's root comes as "D:".
std::optional<std::wstring> BrowseForFolder(const std::wstring& title, const std::wstring& initial = {});

} // namespace qel
