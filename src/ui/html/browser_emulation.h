#pragma once

#include <string_view>

namespace qel {

/// Has the system's browser control draw pages, for programs of that file name, as the installed Internet Explorer
/// would. A setting that is there already stays, and counts as success.
bool SetBrowserEmulation(std::wstring_view program_name);

/// False when there was no such setting.
bool RemoveBrowserEmulation(std::wstring_view program_name);

} // namespace qel
