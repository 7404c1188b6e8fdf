#pragma once

#include "engine/managers/install_manager.h"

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

    /// Settles the folders with the player and sets them in the job's parameters; false when it can't go ahead.
    /// Folders that only the sizes settle may be left to the worker, which the window doesn't wait for.
    bool ChooseFolders(SetupManager& setup);

    /// Takes the folders that `setup` came to into the job's parameters. False when the install can't go ahead.
    virtual bool TakeFolders(const SetupManager& setup);

private:
    bool ChooseFoldersBesideWindow();
    void SettleResume();
    void RunJob();

    /// Kept while its folders are still to be settled on the worker.
    std::optional<SetupManager> setup_;

    /// The player chose the folders, and is to be asked about an earlier download of this release.
    bool settles_resume_ = false;

    /// While this is set, the engine's active job is ours.
    std::atomic<bool> owns_job_ = false;
};

} // namespace qel
