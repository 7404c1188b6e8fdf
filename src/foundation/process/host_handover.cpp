#include "foundation/process/host_handover.h"

#include "foundation/files/file_system.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/system_text.h"

namespace qel {
namespace {

/// Holds the name of the event that the host sets once it has loaded its library.
constexpr wchar_t kHandOverVariable[] = L"QEL_HANDOVER_EVENT";

} // namespace

std::wstring FindHostLibrary(const std::wstring& folder, std::wstring_view library_name, bool host_is_64bit)
{
    const std::wstring own = JoinPath(folder, L"x64", library_name);
    return host_is_64bit && FileExists(own) ? own : JoinPath(folder, library_name);
}

RunHandOver::RunHandOver()
{
    const std::wstring name = Format(L"Local\\Zr.Event.HandOver.%u", GetCurrentProcessId());
    confirmed_.Reset(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    if (confirmed_)
        SetEnvironmentVariableW(kHandOverVariable, name.c_str());
}

RunHandOver::~RunHandOver()
{
    SetEnvironmentVariableW(kHandOverVariable, nullptr);
}

bool RunHandOver::WaitForConfirmation(HANDLE host) const
{
    if (!confirmed_)
        return false;

    const std::optional<size_t> first = host ? WaitForAny({confirmed_.Get(), host}, kHandOverTimeout)
                                             : WaitForAny({confirmed_.Get()}, kHandOverTimeout);
    if (first == 0u)
        return true;

    if (host && !first)
        TerminateProcess(host, ERROR_TIMEOUT);
    return false;
}

HandedOverRun HandedOverRun::Take()
{
    const std::optional<std::wstring> name = ReadSystemText(
        [](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(kHandOverVariable, buffer, size); });
    if (!name)
        return {};

    SetEnvironmentVariableW(kHandOverVariable, nullptr);
    HandedOverRun run;
    run.handed_over_ = true;
    run.confirmed_.Reset(OpenEventW(EVENT_MODIFY_STATE, FALSE, name->c_str()));
    return run;
}

bool HandedOverRun::Confirm() const
{
    return confirmed_ && SetEvent(confirmed_.Get());
}

} // namespace qel
