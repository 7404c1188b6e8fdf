#pragma once

#include <string>
#include <string_view>

namespace qel {

/// The launcher's own arguments within a command line: behind the program's path, from a quoted "qel…" link on, or else
/// from the first dash on. The whole command line when it has neither.
std::wstring GetLaunchArguments(std::wstring_view command_line);

/// The same for the command line of this process.
std::wstring GetLaunchArguments();

/// The program of a command line: between the quotes that it begins with, or else up to its first blank.
std::wstring GetCommandProgram(std::wstring_view command_line);

/// What follows that program, without the blanks between them.
std::wstring_view GetCommandArguments(std::wstring_view command_line);

} // namespace qel
