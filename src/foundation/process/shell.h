#pragma once

#include <string>

namespace qel {

/// Opens a file, folder or address as a double click would, without an error dialog. That runs programs, so check
/// what came from outside first. For other verbs or for arguments there is `Machine::ShellExecute`.
bool ShellOpen(const std::wstring& target);

/// Needs COM on the calling thread.
bool MinimizeAllWindows();

} // namespace qel
