#pragma once

#include "foundation/process/launch_token.h"
#include "games/game.h"
#include "qel/setup_block.h"

#include <optional>
#include <string>

namespace qel {

/// What a run is for. The companion app knows the modes by these numbers.
enum class LaunchMode : int32_t
{
    None = 0, ///< Does nothing, and fails.
    Launch = 1,
    Install = 2,
    Uninstall = 3,
    Patch = 4,
    EmergencyPatch = 5,
    Restore = 7,
    Recover = 8,
    Update = 9, ///< A patch that a launch found to be due.
    Setup = 11,
    RegisterMachine = 14,
    PcInfo = 15,
    ActivationLink = 16,
    CompanionLaunch = 17,
};

/// All that the host asked for (docs/command-line.md).
struct RunOptions
{
    LaunchMode mode = LaunchMode::None;
    uint32_t game_code = 0;
    uint32_t service = 0;
    std::wstring locale = L"KR";
    ArchitectureMode architecture = ArchitectureMode::NotGiven;

    /// Any web page can make such a command line, so it gets no say about files and processes outside the game.
    /// So are the runs of everything that such a run starts.
    bool from_link = false;

    /// Why a link's command line was refused, for the log: the run only tells the player. Empty when it wasn't.
    std::wstring link_refusal;

    bool mini = false;
    bool stealth = false;
    bool use_local_files = false;
    bool explicit_install = false;
    bool restore_requested = false;

    LaunchToken token;
    std::wstring serial_text;
    std::wstring pass_argument;
    std::wstring sid;
    std::wstring m3vt;
    std::wstring position;
    std::wstring register_token;
    uint64_t timestamp = 0;

    /// The player's age; negative when the caller doesn't say.
    int8_t age = -1;

    /// A process that must have ended before the game's files change.
    uint32_t process_id = 0;

    std::wstring patch_url;
    std::wstring patch_folder;
    std::wstring patch_command;
    std::wstring download_folder;
    std::wstring game_folder;

    /// Of a setup run: the package, and the file that holds it.
    std::optional<SetupBlock> setup;
    std::wstring setup_path;

    /// What an activation link carries.
    std::wstring activation_data;
};

/// A switch that is too long to be taken whole gives `LaunchMode::None`. A link, or a command line of a process that a
/// link's run started (`marked_as_link`), gets no say about files and processes outside the game, nor about windows or
/// the launcher's own files; one that asks for nothing that a link may run is refused (`link_refusal`).
RunOptions ParseCommandLine(std::wstring_view command_line, bool marked_as_link = false);

/// A setup run reads no switches. A link's, marked or in the link form, has no say about the package's file or windows.
RunOptions ParseSetupCommandLine(std::wstring_view command_line, const SetupBlock& block, bool marked_as_link = false);

/// Arguments that start the host again in another mode. Those of a link stay a link.
std::wstring BuildCommandLineWithMode(std::wstring_view command_line, LaunchMode mode);

} // namespace qel
