#pragma once

#include "engine/lists/file_list_cache.h"
#include "games/name_gate.h"

#include <memory>

namespace qel {

/// The bookkeeping of a patch from one location.
struct CPatchDownInfo
{
    /// The location that serves the list and the patch files.
    std::wstring base_url;

    /// Holds all patch data of the game. Deleted when a patch ends well, and when the server has a new list.
    std::wstring patch_root;

    /// Under `patch_root` and named after the release (`WorkFolderName`), so that a later run of the same list finds
    /// its downloads again.
    std::wstring download_folder;

    /// The outermost folder that this run made for `download_folder`, which goes again when the list is refused;
    /// empty when they were all there.
    std::wstring new_work_folder;

    FileList list;

    /// What every name of `list` passes on its way to the game's folder: the list's local check, its downloads and
    /// its patches take their paths from here.
    std::shared_ptr<NameGate> names;

    /// The list as it came, with the time of its answer: what the game holds once the patch has ended well.
    FileListCache fetched_list;

    /// The entries that are out of date, and the patch file of each, in the list's order.
    std::vector<FileListEntry> patch_list;
    std::vector<FileRecord> download_list;
};

} // namespace qel
