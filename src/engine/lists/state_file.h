#pragma once

// The small files that the engine keeps in a game's folder: each is one JSON text in a state file.

#include "foundation/serial/object_stream.h"
#include "games/reserved_names.h"

#include <cstdint>
#include <string>

namespace qel {

/// The launcher's `file` of the game `game_code` in `folder`. Empty, so that nothing can be done with it, without a
/// folder.
std::wstring GameStatePath(const std::wstring& folder, OwnFile file, uint32_t game_code);

/// Writes one of the launcher's state files. When it can't, with the last error set, the log says which and why: the
/// launcher's work would be lost without a word, and the next run would find no record.
bool SaveOwnStateFile(const std::wstring& path, const CZQSimpleStream& objects);

bool SaveStateText(const std::wstring& path, std::wstring_view text);

/// Empty when the file is missing or damaged.
std::wstring LoadStateText(const std::wstring& path);

} // namespace qel
