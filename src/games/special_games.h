#pragma once

#include <cstdint>

namespace qel {

/// The companion app is installed and started as if it were the game of this code.
constexpr uint32_t kCompanionGameCode = 65538;

/// The ways in which a few games depart from the general rules.
enum class GameQuirk
{
    /// Where the registry names no root folder, the root is the executable's own folder.
    RootIsExecutableFolder,

    /// The root that gets registered is the folder of the executable that is found, not the install folder.
    RegistersExecutableFolder,

    /// An emergency patch version may still be recorded beside the legacy executable value.
    LegacyEmergencyVersion,

    /// The first reinstall version is waived when the legacy executable is still there.
    LegacyInstallSurvivesReinstall,

    /// Has a second executable, which "-dx12" in the pass argument selects.
    DirectX12Executable,

    /// Wants the desktop in the foreground when it starts.
    StartsFromDesktop,

    /// Gets its token in a file, not on the command line.
    TokenHandoverFile,

    /// Its pages may ask the local server for the machine identifier.
    ReadsMachineId,
};

bool HasQuirk(uint32_t game_code, GameQuirk quirk);

} // namespace qel
