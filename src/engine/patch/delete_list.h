#pragma once

#include <string>

namespace qel {

/// Deletes the files and folders that the location's "delete-files.nfo2" names. A location need not have such a list.
void ProcessDeleteList(const std::wstring& location, const std::wstring& install_folder);

/// Deletes what each line of a delete list names. A line that could reach outside `install_folder`, or names that
/// folder itself, is skipped.
void ApplyDeleteList(std::wstring_view text, const std::wstring& install_folder);

} // namespace qel
