#pragma once

#include "engine/job/job_error.h"

#include <string>

namespace qel {

/// The sub-code of `ErrorResult::StartProgram` for a download that isn't trusted code: Windows' own error for a file
/// whose signature can't be verified.
constexpr DWORD kUntrustedCodeError = 577;

struct SetupProgramResult
{
    /// `None` when the program ran to its end, with whatever exit code.
    ErrorResult error = ErrorResult::None;
    DWORD windows_error = ERROR_SUCCESS;
    DWORD exit_code = 0;
};

/// Starts a setup program that came from `url`, if it is trusted code, and waits for it. A cancel doesn't end the wait:
/// a setup program that is stopped half-way leaves the machine in a state that nobody knows.
SetupProgramResult RunSetupProgram(const std::wstring& path, std::wstring_view url, const std::wstring& arguments);

} // namespace qel
