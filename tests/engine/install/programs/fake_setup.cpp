// Stands for a game's or a prerequisite's setup program. "fake_setup REPORT" adds its own path and the names of the
// files beside it to REPORT, and exits with 3. Without an argument it runs until it is ended.

#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"

int wmain(int argc, wchar_t** argv)
{
    using namespace qel;
    constexpr int kExitCode = 3;
    if (argc < 2)
        Sleep(INFINITE);

    std::wstring line = GetProgramPath();
    for (const FolderEntry& entry : ListFolder(GetParentFolder(GetProgramPath())))
        line += L"|" + entry.name;

    File report = File::Open(argv[1], File::Mode::OpenOrCreate);
    return report.WriteAt(report.Size().value_or(0), Utf16ToUtf8(line + L"\n")) ? kExitCode : EXIT_FAILURE;
}
