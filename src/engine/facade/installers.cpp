#include "engine/facade/installers.h"

#include "engine/install/grid_v5_download.h"
#include "engine/install/local_installer.h"
#include "engine/install/web_installer.h"
#include "engine/job/job_state.h"
#include "engine/manifest/rfm_installer.h"

namespace qel {

std::unique_ptr<CQELInstaller> CreateInstaller(const InstallParams& params)
{
    switch (params.install_type)
    {
    case InstallType::Web:
    case InstallType::WebVariant:
        return std::make_unique<CWebInstaller>(params);
    case InstallType::LocalPackage:
    case InstallType::LocalVariant:
        return std::make_unique<CLocalInstaller>(params);
    case InstallType::ManualPatch:
        return std::make_unique<CManualPatchInstaller>(params);
    case InstallType::ObjectManifest:
        return std::make_unique<RFMInstaller>(params);
    case InstallType::GridDownload:
        return std::make_unique<GridV5Installer>(params);
    default:
        Job().SetError(ErrorResult::BadParameter);
        return nullptr;
    }
}

} // namespace qel
