#pragma once

#include "foundation/base/failure.h"
#include "games/game_info.h"
#include "games/game_maintenance.h"
#include "games/job_params.h"

#include <optional>

namespace qel {

class RegistryJournal;
class RegistryValue;

/// The values of a game's registry key.
namespace game_value {

constexpr std::wstring_view kRootPath = L"RootPath";
constexpr std::wstring_view kExecutable = L"Executable";
constexpr std::wstring_view kExecutable64 = L"Executable64";
constexpr std::wstring_view kServiceCode = L"ServiceCode";
constexpr std::wstring_view kEmergencyPatchVersion = L"{B91A5233-AC0B-4197-9359-834B3583C8F4}";
constexpr std::wstring_view kReinstallVersion = L"{0978EA09-AF46-460a-96BA-7DD4C7F753D7}";

} // namespace game_value

/// Which of a game's two executables applies.
enum class ArchitectureMode
{
    NotGiven,
    X86,
    X64,
    Automatic,
};

/// Where `CGame::LoadGameInfo` looks.
enum class GameInfoSource
{
    /// The web API; failing that, the publisher's game information file; failing that, the cache.
    Publisher,

    /// The cache when there is one, else as `Publisher`.
    CacheFirst,

    /// The copy that a setup package has unpacked into the temporary folder.
    SetupPackage,
};

enum class PanelKind
{
    Install = 1,
    Patch = 2,
};

/// A requirement of the game that this machine misses.
struct SpecWarning
{
    enum class Kind : uint32_t
    {
        OperatingSystem = 0,
        DirectX = 1,
    };

    Kind kind = Kind::OperatingSystem;
    uint64_t os_version = 0;
    bool x64_only = false;
    uint32_t dx_version = 0;
};

/// Asks the player whether to start the game on a machine that misses one of its requirements.
class SpecWarningPromptInterface
{
public:
    virtual ~SpecWarningPromptInterface() = default;

    /// Shows the warning. False when the player gives up.
    virtual bool ContinueDespite(const SpecWarning& warning) = 0;
};

/// What a game is told at its start, by the placeholders of its `command_line_info`.
struct LaunchArguments
{
    std::wstring pass_argument; // %ARG%
    std::wstring passport;      // %DOM%
    std::wstring session_id;    // %SID%
    std::wstring m3vt;          // %M3VT%
    std::wstring locale;        // %LOC%
    std::wstring serial_text;   // %MSN%
};

/// Why the last start failed.
enum class LaunchFailure
{
    /// It didn't, or for none of the reasons below.
    None,
    ElevationDeclined,
    AccessDenied,

    /// The executable is missing or is no valid program.
    BadExecutable,
};

/// One game on this machine: the publisher's description, and what the registry and the disk say about it.
/// Its records are read and written under the root that `Registry::ResolveRoot` chose. Each thread uses its own copy.
class CGame
{
public:
    CGame() = default;
    explicit CGame(CQELGameInfo info);

    const CQELGameInfo& Info() const { return info_; }
    uint32_t GameCode() const { return info_.game_code; }

    // Loading

    /// Takes effect with the next load or `SelectExecutable`.
    void SetArchitectureMode(ArchitectureMode mode) { architecture_ = mode; }

    /// Loads the description, and caches one that came from the publisher. Game code 0 loads nothing and succeeds.
    bool LoadGameInfo(uint32_t game_code, GameInfoSource source = GameInfoSource::Publisher, uint8_t service_code = 0);

    /// Chooses between the 32-bit and the 64-bit executable. Every load ends with it.
    void SelectExecutable();

    GameMaintenance& Maintenance() { return maintenance_; }
    const GameMaintenanceInfo& GetMaintenanceInfo() const { return maintenance_.GetInfo(); }

    // Install state and paths

    /// The chosen executable's name, relative to the root folder.
    const std::wstring& ExecutableFileName() const;

    /// `registry_executable_key` with its "%RegRoot%" filled in.
    std::wstring ExpandRegRoot() const;

    /// The executable that the registry names, if that file exists.
    std::optional<std::wstring> GetExecutablePath() const;

    /// The folder that the game is installed in, if it exists.
    std::optional<std::wstring> GetRootPath() const;

    /// The root folder, else the folder that an install should use. Empty when the description names no safe one.
    std::optional<std::wstring> GetInstallPath() const;

    /// The name of the game's own folder among those of other games. Empty unless it is a safe relative name.
    std::optional<std::wstring> InstallFolderName() const;

    bool IsGameInstalled() const;
    bool IsGameRunning() const;
    bool TerminateGame() const;

    /// Checks the Windows and DirectX versions. The player may overrule a miss; without a `prompt` it is final.
    bool CheckSystemRequirements(SpecWarningPromptInterface* prompt) const;

    /// The address of the page beside the progress bar. Empty when the game has none.
    std::wstring GetPanelImageUrl(std::wstring_view serial_text, std::wstring_view session_id, PanelKind kind) const;

    /// What stands for "%SID%" in a command line that was built from `command_line_info`.
    std::optional<std::wstring> ExtractSid(std::wstring_view command_line) const;

    // Registry records

    /// Writes the game's key and its extra values, up to the first failure. `journal`, when given, notes each write.
    bool RegisterGameInfo(const PatchParams& job, RegistryJournal* journal = nullptr) const;

    /// Writes the game's entry in the Windows list of programs, whole or not at all: a failure takes back only what
    /// it wrote. `journal`, when given, takes over the writes of a success.
    bool RegisterUninstaller(const PatchParams& job, RegistryJournal* journal = nullptr) const;

    /// Deletes the game's key and its entry in the list of programs.
    void UnregisterGameInfo() const;

    /// Points the executable value and the entry's icon at the executable that is installed.
    bool UpdateExecutableRecords() const;

    /// The name in the list of programs, else the description's.
    std::wstring GetDisplayName() const;

    /// A version whose location is "pass" needs no download, and is recorded as installed by this call.
    bool IsEmergencyPatchNeeded() const;
    bool WriteEmergencyPatchVersion() const;

    bool IsReinstallNeeded() const;
    bool WriteReinstallVersion() const;

    /// A value of the game's key. Nothing is written for a game that has no key of its own.
    RegistryValue ReadGameValue(std::wstring_view name) const;
    bool WriteGameValue(std::wstring_view name, const RegistryValue& value, RegistryJournal* journal = nullptr) const;

    /// `registry_root_key` under the resolved root. Empty when the description names no key of the game's own.
    std::optional<std::wstring> GameKey() const;

    /// The key of the game's entry in the list of programs. Empty when the description names none.
    std::optional<std::wstring> UninstallEntryKey() const;

    // Shortcuts. The calling thread must have initialised COM.

    /// Creates and records the listed shortcuts. Fails only when the executable can't be found.
    bool CreateShortcuts() const;

    /// Creates the list's desktop shortcut ahead of the install, if it leads to an address.
    bool CreateDesktopShortcut() const;

    // Starting

    /// Starts the game, bare when there are no `arguments`, or hands them to an instance that waits for them; either
    /// counts as done. A player who declines to elevate ends it without a failure.
    Outcome Launch(const std::optional<LaunchArguments>& arguments);

    LaunchFailure LastLaunchFailure() const { return launch_failure_; }

private:
    bool LoadFromSetupPackage(uint32_t game_code);
    bool LoadFromFile(const std::wstring& path);
    bool LoadFromPublisher(uint32_t game_code, uint8_t service_code, const std::wstring& cache_path);
    std::wstring_view ExecutableValueName() const;
    std::optional<std::wstring> GetRootPathFromExecutable() const;
    std::optional<std::wstring> GetSpecialExecutablePath(std::wstring_view pass_argument) const;

    CQELGameInfo info_;
    GameMaintenance maintenance_;
    ArchitectureMode architecture_ = ArchitectureMode::NotGiven;
    bool uses_x64_executable_ = false;
    LaunchFailure launch_failure_ = LaunchFailure::None;
};

/// Whether a key text from a game's description could be that game's alone: not empty, and neither the key of all
/// games nor one above it.
bool IsGameOwnedKey(std::wstring_view key);

/// What a game's folder looks like around its executable.
struct ExecutableLayout
{
    /// The game keeps its executable at its root.
    bool at_root = false;

    /// The name of the game's own folder, when the description gives one.
    std::optional<std::wstring> install_folder_name;

    std::wstring_view executable_file_name;
};

/// The game's root, read from the path of its executable: the executable's folder for a game that keeps it at its
/// root; else the path up to the last element named after the install folder; else the path before the executable's
/// file name. Names are compared as Windows compares them. Empty when the path holds neither name.
std::optional<std::wstring> FindRootInExecutablePath(std::wstring_view executable, const ExecutableLayout& layout);

/// The companion app's program, if that file exists.
std::optional<std::wstring> GetVintExecutablePath();
bool IsVintInstalled();

/// Writes the launcher's own entry in the Windows list of programs, whole or not at all.
bool RegisterLauncherUninstallEntry();

} // namespace qel
