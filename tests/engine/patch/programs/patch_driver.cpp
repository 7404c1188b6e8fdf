// A patch in a process of its own, which a test can kill; or a process that stands in a patch's way.
//
//     patch_driver patch FOLDER URL [CODE]     prints the job's last stage, error and sub-code, after the log's lines
//     patch_driver unpack PACKAGE FOLDER [CODE]    unpacks a zip or a cabinet as an install does, and prints the same
//     patch_driver hold FILE            keeps FILE open, and says so by making FILE.held
//
// CODE is the code of the game whose folder FOLDER is; without it, FOLDER is the folder of no game's.

#include "engine/facade/job_facades.h"
#include "engine/install/package_extraction.h"
#include "engine/job/job_state.h"
#include "foundation/base/enums.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"

#include <cstdio>
#include <cwchar>
#include <optional>

int wmain(int count, wchar_t** arguments)
{
    using namespace qel;

    if (count == 3 && arguments[1] == std::wstring_view(L"hold"))
    {
        const std::wstring path = arguments[2];
        const File held = File::Open(path, File::Mode::Read);
        if (held && WriteWholeFile(path + L".held", {}))
            Sleep(INFINITE);
    }
    if (count != 4 && count != 5)
        return EXIT_FAILURE;
    const bool unpack = arguments[1] == std::wstring_view(L"unpack");
    CQELLog::GetInstance().Open(L"C:\\patch_driver");
    const JobLease job = TakeJob(unpack ? JobKind::Install : JobKind::Patch);
    if (!job)
        return EXIT_FAILURE;
    SetJobLogSink(&CQELLog::GetInstance());
    const std::optional<uint32_t> game_code =
        count == 5 ? std::optional(static_cast<uint32_t>(std::wcstoul(arguments[4], nullptr, 10))) : std::nullopt;

    bool patched = false;
    if (unpack)
    {
        Job().SetGameCode(game_code.value_or(0));
        const std::vector<PackagePart> package{
            {.path = arguments[2], .size = GetFileSizeByName(arguments[2]).value_or(0)}};
        patched = EndsWithNoCase(arguments[2], L".zip") ? ExtractZip(package, ZipLayout::Files, arguments[3])
                                                        : ExtractCab(package, arguments[3], InstallType::Web);
    }
    else if (!game_code)
        patched = PatchFolderFromUrl(arguments[3], arguments[2]);
    else
    {
        const PatchParams params{.game_code = *game_code,
                                 .job_kind = JobKind::Patch,
                                 .install_folder = arguments[2],
                                 .download_locations = arguments[3]};
        patched = RunPatchJob(params);
    }
    const Failure failure = GetJobLastError();
    std::printf("%u %d %d\n", ToNumber(GetJobProgress().stage), ToNumber(failure.result),
                static_cast<int32_t>(failure.detail));
    return patched ? EXIT_SUCCESS : EXIT_FAILURE;
}
