#pragma once

#include <cstdint>
#include <string>

namespace qel {

class RFMManifestPair;

enum class JobKind : uint32_t
{
    None = 0,
    Install = 1,
    Patch = 2,
};

enum class DownloadType : uint32_t
{
    Server = 0,
    Grid = 1,
};

enum class PatchType : uint32_t
{
    None = 0,
    Ordinary = 1,
    FoundAtLaunch = 2,
};

enum class InstallType : int32_t
{
    None = 0,
    Web = 1,
    LocalPackage = 2,
    WebVariant = 3,
    ManualPatch = 4,
    LocalVariant = 5,
    EngineFromWeb = 6,
    EngineFromPackage = 7,
    GridDownload = 8,
    ObjectManifest = 9,
};

/// Where things lie inside a self-extracting setup package, in bytes.
struct SetupValues
{
    uint32_t list_offset = 0;
    uint32_t list_length = 0;
    uint32_t first_part_offset = 0;
};

/// A patch job, as the application hands it to the engine.
struct PatchParams
{
    uint32_t game_code = 0;
    JobKind job_kind = JobKind::None;
    PatchType patch_type = PatchType::None;

    /// The locale record's value, or a setup package's option word. To the engine it is the switch "check local files":
    /// on when not 0, and a package's parts are checksummed when it is exactly 1.
    uint32_t locale_value = 0;

    DownloadType download_type = DownloadType::Server;

    /// The folder that the job works on.
    std::wstring install_folder;

    /// Separated by ";". An install has one, which a blank and setup arguments may follow.
    std::wstring download_locations;

    /// The self-extracting package of a local install.
    std::wstring setup_package_path;

    /// The maker's shared root, "$ZrShared$", under which the launcher's own files lie.
    std::wstring shared_root_folder;

    /// The root of the work folders that receive downloads. Empty for none.
    std::wstring download_folder;

    /// The game's `registry_root_key`; manual patches are recorded under it.
    std::wstring registry_root_key;

    /// The locale code for the game's uninstall command, such as "KR".
    std::wstring language;

    /// The game's `game_id`; it also ends the name of a grid job.
    std::wstring game_id;

    SetupValues setup_values;

    /// Not owned. Null unless the game is described by object manifests.
    RFMManifestPair* manifest_pair = nullptr;
};

/// An install job.
struct InstallParams : PatchParams
{
    InstallParams() { job_kind = JobKind::Install; }

    InstallType install_type = InstallType::None;

    /// The launcher, and not a program of the game's, will uninstall the game.
    bool use_qel_uninstall = false;

    /// The companion app is installed after the game.
    bool install_companion = false;

    std::wstring shortcut_target;

    /// The game's service channel, which is part of the name of its information cache.
    uint32_t channel = 0;

    /// The install folder is emptied first. Off for games that ask so, manual patches and resumed installs.
    bool delete_target = true;
};

} // namespace qel
