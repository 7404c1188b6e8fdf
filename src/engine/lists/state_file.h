#pragma once

// The small files that the engine keeps in a game's folder: each is one JSON text in a state file.

#include <cstdint>
#include <string>

namespace qel {

/// The game code in decimal and `suffix`, in `folder`. Empty, so that nothing can be done with it, without a folder.
std::wstring GameStatePath(const std::wstring& folder, uint32_t game_code, std::wstring_view suffix);

bool SaveStateText(const std::wstring& path, std::wstring_view text);

/// Empty when the file is missing or damaged.
std::wstring LoadStateText(const std::wstring& path);

} // namespace qel
