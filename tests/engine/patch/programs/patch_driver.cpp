// A patch in a process of its own, which a test can kill; or a process that stands in a patch's way.
//
//     patch_driver patch FOLDER URL     prints the job's last stage, error and sub-code
//     patch_driver hold FILE            keeps FILE open, and says so by making FILE.held

#include "engine/facade/job_facades.h"
#include "foundation/base/enums.h"
#include "foundation/files/file.h"

#include <cstdio>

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
    if (count != 4)
        return EXIT_FAILURE;
    const JobLease job = TakeJob(JobKind::Patch);
    if (!job)
        return EXIT_FAILURE;

    const bool patched = PatchFolderFromUrl(arguments[3], arguments[2]);
    const Failure failure = GetJobLastError();
    std::printf("%u %d %d\n", ToNumber(GetJobProgress().stage), ToNumber(failure.result),
                static_cast<int32_t>(failure.detail));
    return patched ? EXIT_SUCCESS : EXIT_FAILURE;
}
