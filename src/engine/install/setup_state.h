#pragma once

#include "engine/install/install_size.h"
#include "games/job_params.h"

namespace qel {

/// What the search for disk space came to.
enum class SetupKind : uint32_t
{
    NoRoom = 0,
    NoRoomForDownload = 1,

    /// There is room, but the player has to choose the download folder too.
    ChooseBothFolders = 2,

    /// The install fits, perhaps on another drive than at first.
    Fits = 3,
};

/// Where an install is to go and what it needs there. The setup manager fills it; the setup pane edits it in place.
struct SetupState
{
    bool is_local = false;
    SetupKind kind = SetupKind::NoRoom;

    /// The game lets the player pick the folders.
    bool user_folder = false;

    /// The companion app will be installed too, unless the player unticks it.
    bool companion_option = false;

    /// The player has picked another download folder than the one given.
    bool download_changed = false;

    /// The game gives no size estimate, and none is missed.
    bool sizes_optional = false;

    InstallType install_type = InstallType::None;

    /// The number of fixed drives, once the search has looked beyond the given folders.
    uint32_t drive_count = 0;

    uint64_t download_size = 0;
    uint64_t required_size = 0;

    /// False while the two sizes above are still to come from the server, as `sizes_to_come`.
    bool sizes_settled = true;
    SizesToCome sizes_to_come;

    /// Free bytes, as the pane last found them.
    uint64_t install_drive_free = 0;
    uint64_t download_drive_free = 0;

    std::wstring install_path;
    std::wstring download_path;

    /// The game's own folder, which is appended to the folder that the player picks.
    std::wstring install_folder_name;

    /// Takes the sizes once `sizes_to_come` has them. False while they are still to come.
    bool TakeSizes()
    {
        const std::optional<InstallSizeInfo> sizes = sizes_to_come.Settled();
        if (sizes)
            TakeSizes(*sizes);
        return sizes.has_value();
    }

    void TakeSizes(const InstallSizeInfo& sizes)
    {
        download_size = sizes.download_bytes;
        required_size = sizes.required_bytes;
        sizes_settled = true;
    }
};

} // namespace qel
