#pragma once

#include <cstddef>
#include <cstdint>

namespace qel {

/// The setup program's `RT_RCDATA` resource that lists the launcher's own files, which are resources too.
constexpr uint16_t kLauncherListResource = 1000;

/// Bits of `SetupBlock::flags`. With none set, the package holds the game and its first part follows the list.
namespace setup_flag {

constexpr uint32_t kManualPatch = 0x2;   ///< The package holds patch files for a game that is already installed.
constexpr uint32_t kWebInstall = 0x4;    ///< The package holds only the launcher; the game is downloaded.
constexpr uint32_t kSeparateParts = 0x8; ///< Even the first part is a file of its own, beside the setup program.
constexpr uint32_t kEngine = 0x10;       ///< The list is a description for the installer engine.

} // namespace setup_flag

/// What a setup host tells `QELSetupMain` about the package that it carries. Offsets count from the start of its file.
struct SetupBlock
{
    uint8_t leading_mark[32]; ///< The host's own; the library reads neither mark.
    uint32_t option_word;     ///< 1 has the checksum of every part verified before anything is unpacked.
    char text[256];           ///< In the ANSI code page, with a terminator.
    uint32_t list_offset;
    uint32_t list_length;
    uint32_t first_part_offset;
    uint32_t game_code; ///< 0 installs the launcher alone.
    uint8_t trailing_mark[32];
    uint32_t flags;
};

static_assert(offsetof(SetupBlock, option_word) == 32);
static_assert(offsetof(SetupBlock, text) == 36);
static_assert(offsetof(SetupBlock, list_offset) == 292);
static_assert(offsetof(SetupBlock, game_code) == 304);
static_assert(offsetof(SetupBlock, flags) == 340);
static_assert(sizeof(SetupBlock) == 344);

} // namespace qel
