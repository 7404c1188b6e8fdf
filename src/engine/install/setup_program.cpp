#include "engine/install/setup_program.h"

#include "foundation/base/event.h"
#include "foundation/files/file.h"
#include "foundation/system/machine.h"
#include "services/trust/trusted_code.h"

namespace qel {

SetupProgramResult RunSetupProgram(const std::wstring& path, std::wstring_view url, const std::wstring& arguments)
{
    // While it is held open, nobody can swap the file that was checked for another.
    File program = File::Open(path, File::Mode::Read);
    if (!program)
        return {ErrorResult::StartProgram, GetLastError()};
    if (!IsTrustedCode(path, url))
        return {ErrorResult::StartProgram, kUntrustedCodeError};

    const std::optional<UniqueHandle> process =
        Machine::Current().ShellExecute({.file = path, .parameters = arguments});
    if (!process)
        return {ErrorResult::StartProgram, GetLastError()};
    // Without a process nothing tells whether the setup ran, so that is a failure with a code of its own.
    if (!*process)
        return {ErrorResult::StartProgram, ERROR_INVALID_HANDLE};
    program.Close();

    DWORD exit_code = 0;
    if (!WaitForAny({process->Get()}) || !GetExitCodeProcess(process->Get(), &exit_code))
        return {ErrorResult::ReadExitCode, GetLastError()};
    return {.exit_code = exit_code};
}

} // namespace qel
