#pragma once

#include "engine/lists/file_list.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel {

/// Where a delete list applies, and what a folder that it names may lose.
struct DeleteScope
{
    std::wstring install_folder;

    /// The release that the patch has brought, which nothing may take.
    const std::vector<FileListEntry>& listed;

    /// The release that it replaces, as the launcher recorded it; none where it recorded none. A named folder loses
    /// these files while they are as that release left it, and the files that the list names, but no other.
    const std::vector<FileListEntry>& recorded;
};

/// Gives the recorded release of a `DeleteScope`, which is read only where there is a delete list to apply.
using RecordedRelease = std::function<std::vector<FileListEntry>()>;

/// Applies the location's "delete-files.nfo2" to `install_folder`, where `listed` is the release that the patch has
/// brought. A location need not have one: an answer of 404 or any other client error is none. False, with the job's
/// error set, when there is a list that can't be had whole or isn't a delete list.
bool ProcessDeleteList(const std::wstring& location, const std::wstring& install_folder,
                       const std::vector<FileListEntry>& listed, const RecordedRelease& recorded);

/// The clean names of a delete list, in UTF-8. Empty, with the reason logged, when a line is no clean name, two lines
/// reach one file, or a line names a `listed` file or a folder that holds one, as Windows compares names.
std::optional<std::vector<std::wstring>> ReadDeleteList(ByteView bytes, const std::vector<FileListEntry>& listed);

/// Takes what each name reaches within the scope: the file that it names, or the recorded files in a folder and then
/// that folder and those under it that hold nothing else. A link is left as it is, and so is a name that reaches
/// another place of the game's folder through one, with a log line. False, with nothing taken, when a name reaches
/// another element than it names by an alias that the file system keeps.
[[nodiscard]] bool ApplyDeleteList(const std::vector<std::wstring>& names, const DeleteScope& scope);

} // namespace qel
