#pragma once

#include "engine/job/job_error.h"
#include "engine/lists/setup_location.h"
#include "foundation/base/event.h"

#include <string>
#include <vector>

namespace qel::qellib {

/// Downloads and runs the setup programs of the software that a game needs before it.
class ThirdPartyInstaller
{
public:
    /// Takes a list of the form "Passive(address parameters);…". False when it has no item, or one of another type.
    bool ParseInstallList(std::wstring_view text);

    /// Installs the items in order, up to the first failure or a cancel. Exit codes are logged, not judged.
    bool InstallByExecuting();

    /// From any thread. Stops a download at once; a setup program that runs is left to finish.
    void Cancel() { cancelled_.Set(); }
    bool IsCancelled() const { return cancelled_.IsSet(); }

    ErrorResult GetCode() const { return code_; }
    DWORD GetSubCode() const { return sub_code_; }
    const std::wstring& GetErrorText() const { return error_text_; }
    const std::vector<std::wstring>& GetLogLines() const { return log_lines_; }

private:
    bool InstallOne(const std::wstring& item);
    bool ExecuteInstaller(const std::wstring& path, const SetupLocation& location);
    bool Fail(ErrorResult code, DWORD sub_code, std::wstring text);

    std::vector<std::wstring> installers_;
    ErrorResult code_ = ErrorResult::None;
    DWORD sub_code_ = 0;
    std::wstring error_text_;
    std::vector<std::wstring> log_lines_;
    Event cancelled_;
};

} // namespace qel::qellib
