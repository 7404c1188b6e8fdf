#pragma once

#include "engine/install/install_manager.h"

namespace qel {

/// The manager of the installs that the engine's own install job carries out: it runs the phases around that job.
class PhasedInstallManager : public InstallManager
{
public:
    using InstallManager::InstallManager;

    bool Prepare() override;
    bool Cancel() override;
    InstallProgress GetProgress() const override;

protected:
    void Install() override;

private:
    void SettleResume();
    void RunJob();

    /// The player chose the folders, and is to be asked about an earlier download of this release.
    bool settles_resume_ = false;

    /// While this is set, the engine's active job is ours.
    std::atomic<bool> owns_job_ = false;
};

} // namespace qel
