#pragma once

#include "engine/patch/file_list.h"

#include <string>

namespace qel {

/// Deletes the files and folders that the location's "delete-files.nfo2" names. A location need not have such a list.
void ProcessDeleteList(const std::wstring& location, const std::wstring& install_folder,
                       const std::vector<FileListEntry>& listed);

/// Deletes what each line of a delete list names. A line that could reach outside `install_folder`, or names that
/// folder itself, is skipped. Nothing is deleted when two lines name one file, or a line names a `listed` file or a
/// folder that holds one, as Windows compares names.
void ApplyDeleteList(std::wstring_view text, const std::wstring& install_folder,
                     const std::vector<FileListEntry>& listed);

} // namespace qel
