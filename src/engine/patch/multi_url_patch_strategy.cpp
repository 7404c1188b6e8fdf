#include "engine/patch/multi_url_patch_strategy.h"

#include "engine/job/job_state.h"
#include "engine/patch/patch_locations.h"

namespace qel {

CMultiUrlPatchStrategy::CMultiUrlPatchStrategy(const PatchParams& params)
    : CBasicPatchStrategy(params), manual_patch_(params.registry_root_key)
{
}

bool CMultiUrlPatchStrategy::Run()
{
    Job().Log(L"Multi URL Patch Mode");
    if (!Prepare())
        return false;

    const std::vector<std::wstring> locations = SplitPatchUrls(Params().download_locations, Job().Transfer());
    for (const std::wstring& location : locations)
    {
        CPatchDownInfo info;
        info.base_url = location;
        if (!DownloadFileList(info) || !PatchFromList(info))
            return false;
    }
    return !locations.empty();
}

bool CMultiUrlPatchStrategy::DownloadPatchFiles(CPatchDownInfo& info)
{
    manual_patch_.Apply(info.download_folder, info.download_list);
    return CBasicPatchStrategy::DownloadPatchFiles(info);
}

} // namespace qel
