#include "foundation/base/module.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/path.h"
#include "foundation/net/url.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "qel/launcher.h"

namespace qel {
namespace {

/// Beside the host; but a 64-bit host that stands among the 32-bit files has its own in a subfolder.
std::wstring FindLibrary()
{
    const std::wstring folder = GetParentFolder(GetProgramPath());
    const std::wstring own = JoinPath(folder, L"x64", kLibraryFileName);
    return sizeof(void*) == sizeof(uint64_t) && FileExists(own) ? own : JoinPath(folder, kLibraryFileName);
}

/// A browser passes a link quoted and percent-encoded.
std::wstring GetArguments()
{
    std::wstring arguments = GetLaunchArguments();
    if (StartsWithNoCase(arguments, L"\"qel"))
        return PercentDecode(Trim(arguments, L"\" "));
    return arguments == GetCommandLineW() && !arguments.starts_with(L'-') ? std::wstring() : arguments;
}

bool RunLauncher()
{
    const HMODULE library = LoadLibraryExW(FindLibrary().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (const auto run = FindExport<decltype(&QELMainWideCharArg)>(library, "QELMainWideCharArg"))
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
