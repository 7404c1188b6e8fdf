#include "app/update/qel64_runner.h"

#include "engine/update/module_updater.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "foundation/net/remote_file.h"
#include "foundation/process/firewall.h"
#include "foundation/process/host_handover.h"
#include "foundation/process/link_mark.h"
#include "foundation/system/machine.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/custom_scheme.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {

std::optional<std::wstring> FindFirewallName(std::wstring_view registration_info)
{
    constexpr size_t kFileField = 1;
    constexpr size_t kNameField = 4;

    for (const std::wstring_view line : SplitNonEmpty(registration_info, L"\r\n"))
    {
        const std::vector<std::wstring_view> fields = SplitNonEmpty(line, L"\t");
        if (fields.size() < kNameField)
            break;
        if (fields[kFileField] == kHost64FileName)
            return fields.size() > kNameField ? std::optional<std::wstring>(fields[kNameField]) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::wstring_view> Judge64BitHost(ImageMachine library)
{
    switch (library)
    {
    case ImageMachine::X64:
        return std::nullopt;
    case ImageMachine::X86:
        return L"its library is a 32-bit one";
    case ImageMachine::Unknown:
        break;
    }
    return L"it has no library";
}

QEL64Runner::QEL64Runner(std::wstring folder) : folder_(std::move(folder)), path_(JoinPath(folder_, kHost64FileName)) {}

bool QEL64Runner::Run(const std::wstring& arguments) const
{
    // Without the launcher's folder the program's path would be one at the root of the current drive.
    if (!IsAbsolutePath(folder_))
    {
        Log(L"QEL x64 has no folder");
        return false;
    }

    if (!FileExists(path_))
    {
        if (!Download())
            return false;
        if (!Register())
        {
            // Only a missing program is ever registered, so the next run must find none.
            RemoveFile(path_);
            return false;
        }
    }

    // Links would go to the program as well.
    if (!CanTakeRun())
        return false;

    CCustomScheme().Register(kHost64FileName);
    return Start(arguments);
}

bool QEL64Runner::CanTakeRun() const
{
    const std::wstring library = FindHostLibrary(folder_, kLibraryFileName, true);
    std::optional<std::wstring_view> fault = Judge64BitHost(GetImageMachine(library));
    // Nothing updates that host once it is there, and one of an earlier build might not keep a link's limits.
    if (!fault && IsLinkRun() && !IsHostOfThisBuild(path_))
        fault = L"a link's run goes only to a host of this build";
    if (fault)
        Log(L"QEL x64 cannot take the run - %s : %s", *fault, library);
    return !fault;
}

bool QEL64Runner::Download() const
{
    // Another launcher may have fetched it while this one waited for its turn.
    const std::wstring list_url = LoadString(Text::UpdateListUrl);
    if (ModuleUpdater(list_url, folder_).Update(HostProgram::Launcher64) || FileExists(path_))
        return true;

    Log(L"QEL x64 download failed - %s", list_url);
    return false;
}

bool QEL64Runner::Register() const
{
    const Bytes document = HttpGetBytes(LoadString(Text::RegistrationInfoUrl));
    const std::optional<std::wstring> name = FindFirewallName(AnsiToWide(AsText(document)));
    if (!name)
    {
        Log(L"QEL x64 register failed - Cannot load register info");
        return false;
    }

    if (!AddFirewallException(path_, *name))
        Log(L"QEL x64 register failed - Cannot Regitster Firewall(%s,%s)", path_, *name);
    return true;
}

bool QEL64Runner::Start(const std::wstring& arguments) const
{
    // The shell would cut longer arguments short.
    constexpr size_t kMaxArgumentLength = 2000;
    if (arguments.size() > kMaxArgumentLength)
        return false;

    const RunHandOver hand_over;
    const std::optional<UniqueHandle> host =
        Machine::Current().ShellExecute({.file = path_, .parameters = arguments, .owner = GetForegroundWindow()});
    if (!host)
        return false;
    if (hand_over.WaitForConfirmation(host->Get()))
        return true;

    Log(L"QEL x64 did not take the run - %s", path_);
    return false;
}

} // namespace qel
