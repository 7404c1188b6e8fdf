#pragma once

#include "games/game.h"

namespace qel {

/// What follows the program on a game's command line. `command_line_info` is a template; or, when it is empty or JSON,
/// the game takes its arguments as one JSON object.
std::wstring BuildArgumentText(std::wstring_view command_line_info, const LaunchArguments& arguments);

/// The arguments with asterisks for the credentials, to build a command line that may be logged and reported.
LaunchArguments MaskCredentials(LaunchArguments arguments);

} // namespace qel
