#include "engine/facade/installers.h"
#include "engine/facade/job_objects.h"
#include "engine/job/job_state.h"

namespace qel {

bool CQELInstallObject::StartInstall(const InstallParams& params)
{
    StartRun();
    Job().SetGameCode(params.game_code);
    const std::unique_ptr<CQELInstaller> installer = CreateInstaller(params);
    // A cancel that came before the run ends it as cancelled, with nothing installed.
    const bool installed = installer && Job().ShouldContinue() && installer->Install();
    SetProgressInfo(installer ? installer->GetProgressInfo() : ProgressInfo());

    if (installed)
        Job().SetStage(Stage::InstallFinished);
    else
        Job().SetStage(Job().IsCancelled() ? Stage::Cancelled : Stage::InstallFailed);
    return installed;
}

} // namespace qel
