// An object-manifest patch as the launcher runs it, in a process of its own, which a test can kill.
//
//     manifest_driver FOLDER URL RELEASE     prints "current", or the job's last stage, error and sub-code

#include "engine/facade/job_facades.h"
#include "engine/facade/job_objects.h"
#include "engine/manifest/rfm_manifest.h"
#include "foundation/base/enums.h"

#include <cstdio>

int wmain(int count, wchar_t** arguments)
{
    using namespace qel;
    if (count != 4)
        return EXIT_FAILURE;

    RFMManifestPair pair;
    const PatchParams params{
        .game_code = 7, .install_folder = arguments[1], .download_locations = arguments[2], .manifest_pair = &pair};
    pair.current.header.name = arguments[3];
    if (!pair.IsStoredStale(params.game_code, params.install_folder))
    {
        std::puts("current");
        return EXIT_SUCCESS;
    }
    if (!pair.current.Download(params.download_locations))
        return EXIT_FAILURE;
    const JobLease job = TakeJob(JobKind::Patch);
    if (!job)
        return EXIT_FAILURE;

    pair.AdoptCurrentName();
    pair.current.DownloadVersion(params.download_locations, pair.stored);
    const bool patched = CQELPatchObject::GetInstance().StartPatch(params);
    if (patched)
        pair.stored.header.origin.clear();
    pair.stored.Save(params.game_code, params.install_folder);

    const Failure failure = GetJobLastError();
    std::printf("%u %d %d\n", ToNumber(GetJobProgress().stage), ToNumber(failure.result),
                static_cast<int32_t>(failure.detail));
    return patched ? EXIT_SUCCESS : EXIT_FAILURE;
}
