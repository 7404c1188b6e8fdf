#pragma once

namespace qel {

/// Brings the publisher's files outside the game's folder to the state that its list asks for (docs/formats.md).
/// False when the list can't be had, or at the first download that fails and may not.
bool SyncExtraFiles();

} // namespace qel
