#pragma once

#include <string>
#include <string_view>

namespace qel {

/// What stands for a secret in the log: always as long, so that not even a secret's length shows.
constexpr std::wstring_view kSecretMask = L"********";

/// A launcher command line fit for the log: the values of its credential switches are asterisks.
std::wstring MaskCommandLine(std::wstring_view command_line);

} // namespace qel
