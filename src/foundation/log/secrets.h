#pragma once

#include <string>
#include <string_view>

namespace qel {

/// A launcher command line fit for the log: the values of its credential switches are asterisks.
std::wstring MaskCommandLine(std::wstring_view command_line);

} // namespace qel
