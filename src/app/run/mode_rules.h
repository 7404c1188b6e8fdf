#pragma once

#include "app/run/command_line.h"
#include "engine/patch/restore_flag.h"

#include <optional>
#include <string>

namespace qel {

enum class Text : uint32_t;

// The rules by which the mode that was asked for becomes the one that the state of the machine calls for. Each works
// on what was found or answered; `ModeResolver` finds it out and asks.

/// Whether each of the ";"-separated `locations` is on the host of `setup_url` or on the publisher's download network.
bool IsOwnPatchLocation(std::wstring_view locations, std::wstring_view setup_url);

/// The text that turns away a player younger than the game's `rating`, when `mode` has an age gate. A negative `age`
/// is one that the caller didn't give, which lets everyone through.
std::optional<Text> AgeGateRefusal(LaunchMode mode, int8_t age, uint8_t rating);

/// Whether `path` is absolute and lies in the game's folder `root`, which may be unknown.
bool IsGamePath(std::wstring_view path, const std::optional<std::wstring>& root);

/// Where a link's patch folder and the program of its command really lead, links and junctions resolved. Each is
/// empty where it wasn't given, or where that can't be told.
struct LinkFacts
{
    std::optional<std::wstring> root; ///< The game's folder.
    std::optional<std::wstring> folder;
    std::optional<std::wstring> program;

    /// Looked at only for a program of the game's, since reading another could reach any share.
    bool program_is_windows_program = false;

    /// One of our programs that can't be trusted with a link: a copy of another build, whose rules may be none.
    bool program_is_unvouched_launcher = false;
};

/// Where the command line would have a patch come from and go.
struct PatchRequest
{
    LaunchMode mode = LaunchMode::None;
    std::wstring_view locations;
    std::wstring_view setup_url;

    /// A link's run may name only the game's own folder and programs, judged by `link`.
    bool from_link = false;
    std::wstring_view folder;  ///< As given; empty without one.
    std::wstring_view program; ///< Of the patch command, as given; empty without one.
    LinkFacts link;
};

enum class PatchVerdict
{
    Accepted,
    ForeignLocation,
    OutsideTheGame,    ///< A link names a folder outside the game, or a command that is no program of the game.
    UnvouchedLauncher, ///< A link's command names one of our programs that might not hold it to its limits.
};

PatchVerdict JudgePatchRequest(const PatchRequest& request);

/// What the log and the player's report say of a refused link.
std::wstring_view DescribeRefusal(PatchVerdict verdict);

/// A launch of a game that installs by object manifest. `stale` tells whether the manifest kept in the game's folder
/// is out of date; empty when there is no folder to compare with.
LaunchMode ResolveManifestLaunch(bool installed, std::optional<bool> stale);

/// How the installed game's versions stand against its information.
struct VersionState
{
    bool reinstall_needed = false;

    /// A game whose copy from before our launcher outlives a reinstall, and that copy is registered.
    bool legacy_copy = false;

    bool emergency_patch_needed = false;
    bool has_emergency_location = false;
};

enum class VersionVerdict
{
    AsAsked,
    Reinstall, ///< Which the player is told of.
    EmergencyPatch,

    /// The reinstall is left to the older copy, once the player has let ours be removed.
    KeepLegacyCopy,
};

VersionVerdict JudgeVersions(const VersionState& state);

/// After the older copy was kept. `removed` is the player's answer to removing ours; empty when ours isn't registered
/// and there was nothing to ask.
LaunchMode ResolveLegacyCopy(std::optional<bool> removed);

/// A restore needs its description and the game's folder that it names.
LaunchMode ResolveRestore(bool described);

/// What a launch finds beside the game.
struct LaunchState
{
    bool installed = false;

    /// Where the server's newer file list is; empty when it isn't newer, or wasn't asked.
    std::optional<std::wstring> update_location;

    /// The flag that an earlier run left; read only when there is no update.
    RestoreFlag flag;
};

/// The mode of a launch, and where it patches from first.
struct LaunchResolution
{
    LaunchMode mode = LaunchMode::None;
    std::optional<std::wstring> patch_url;
    bool flagged_restore = false;
};

LaunchResolution ResolveLaunch(const LaunchState& state);

} // namespace qel
