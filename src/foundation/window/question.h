#pragma once

#include <cstdint>

namespace qel {

// The terms in which the launcher asks the player something. The companion app knows them by these numbers.

enum class Buttons : uint32_t
{
    Ok = 0,
    OkCancel = 1,
    YesNo = 2,
    ErrorPage = 3, ///< Opens the help page for the recorded error.
    StartOrClose = 4,
    None = 5,
    LeaveOrStay = 6, ///< Yes and no, with the stress on no.
};

enum class Look : uint32_t
{
    Plain = 0,
    Error = 1,
    Notice = 2,
};

/// How a window was closed. It travels as the wParam of WM_CLOSE.
enum class Answer : uint32_t
{
    Confirm = 1,
    Cancel = 2,
    CloseGame = 8,
};

} // namespace qel
