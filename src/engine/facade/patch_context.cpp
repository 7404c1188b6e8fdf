#include "engine/facade/patch_context.h"

#include "engine/manifest/rfm_patcher.h"
#include "engine/patch/basic_patch_strategy.h"
#include "engine/patch/multi_url_patch_strategy.h"
#include "engine/patch/patch_locations.h"

namespace qel {

std::unique_ptr<IPatchStrategyInterface> CPatchContext::CreateStrategy(const PatchParams& params)
{
    if (params.manifest_pair)
        return std::make_unique<RFMPatcher>(params);
    if (HasSeveralLocations(params.download_locations))
        return std::make_unique<CMultiUrlPatchStrategy>(params);
    return std::make_unique<CBasicPatchStrategy>(params);
}

} // namespace qel
