#pragma once

#include "foundation/base/error_code.h"
#include "foundation/base/stage.h"

#include <string>

namespace qel {

/// The last error of the run.
struct ReporterErrorInfo
{
    ErrorCode code = ErrorCode::None;
    Stage stage = Stage::None; ///< Where the run is now, not where it was when the error was recorded.
    ErrorResult result = ErrorResult::None;
    uint64_t detail = 0; ///< Mostly a Windows error.
    std::wstring text;
};

/// What the player is told, in their language. Empty for a code that has no message.
std::wstring GetErrorMessage(const ReporterErrorInfo& error);

/// The message, followed by the numbers that support will ask for.
std::wstring GetErrorMessageText(const ReporterErrorInfo& error);

/// Those numbers alone: "ERROR CODE = -61 (43914, 112)".
std::wstring GetErrorCodeText(const ReporterErrorInfo& error);

/// Whether a recorded error is of a kind that a failing disk causes, so that the drives are worth asking.
bool IsDiskRelatedError(const ReporterErrorInfo& error);

/// The publisher's help page for the error.
std::wstring GetErrorPageUrl(const ReporterErrorInfo& error);

} // namespace qel
