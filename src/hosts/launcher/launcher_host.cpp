#include "foundation/base/module.h"
#include "foundation/files/folders.h"
#include "foundation/net/url.h"
#include "foundation/process/host_handover.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "qel/launcher.h"

namespace qel {
namespace {

std::wstring FindLibrary()
{
    return FindHostLibrary(GetParentFolder(GetProgramPath()), kLibraryFileName, sizeof(void*) == sizeof(uint64_t));
}

/// A browser passes a link quoted and percent-encoded. One that can't be decoded stays a link, which asks for nothing
/// and so is refused.
std::wstring GetArguments()
{
    std::wstring arguments = GetLaunchArguments();
    if (StartsWithNoCase(arguments, L"\"qel"))
    {
        std::wstring decoded = PercentDecode(Trim(arguments, L"\" "));
        return decoded.empty() ? L"qel://" : decoded;
    }
    return arguments == GetCommandLineW() && !arguments.starts_with(L'-') ? std::wstring() : arguments;
}

bool RunLauncher()
{
    const HandedOverRun handed_over = HandedOverRun::Take();
    const HMODULE library = LoadLibraryExW(FindLibrary().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto run = FindExport<decltype(&QELMainWideCharArg)>(library, "QELMainWideCharArg");

    // A launcher that handed its run over goes on with it when this host can't take it, or has taken too long.
    if (handed_over && !(run && handed_over.Confirm()))
        return false;
    if (run)
        return run(library, GetArguments().c_str()) == 1;

    MessageBoxW(nullptr, L"Cannot load the launcher.", L"Error!", MB_ICONERROR);
    return false;
}

} // namespace
} // namespace qel

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    return qel::RunLauncher() ? EXIT_SUCCESS : EXIT_FAILURE;
}
