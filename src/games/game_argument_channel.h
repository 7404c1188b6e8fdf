#pragma once

#include "foundation/base/unique.h"

#include <cstdint>
#include <string>

namespace qel {

/// The launcher's end of the channel through which a game that is already running takes new arguments: an event and a
/// section of shared memory, both made by the game (docs/formats.md).
class GameArgumentChannel
{
public:
    /// False when no instance of the game waits.
    bool Open(uint32_t game_code);

    /// Leaves the arguments for the game and wakes it. False, with the last error set, when they don't reach it.
    bool Write(std::wstring_view argument_text) const;

private:
    std::wstring base_name_;
    UniqueHandle event_;
};

} // namespace qel
