#pragma once

#include "engine/managers/phased_install_manager.h"
#include "engine/manifest/rfm_manifest.h"

namespace qel {

/// The manager of an install from an object manifest. Only its preparation is its own.
class RFMInstallManger : public PhasedInstallManager
{
public:
    using PhasedInstallManager::PhasedInstallManager;

    /// Asks for the release's manifest, which comes beside the windows, then takes up an unfinished install of it or
    /// settles the folder of a new one.
    bool Prepare() override;

protected:
    /// Takes the manifest when it has come, for a while at most: the job fetches one that didn't come in time.
    void Install() override;
    bool TakeFolders(const SetupManager& setup) override;

private:
    /// What the server gave; no body when it refused it. The body is taken once, by the worker.
    struct Fetched
    {
        std::shared_ptr<RFMManifestBody> body;
        InstallSizeInfo sizes;
    };

    bool TakeFetchedManifest();
    bool PrepareWithPlayer();
    bool ResumeUnfinishedInstall();
    bool StartNewRecord();

    /// The record of an unfinished install is kept here.
    std::wstring data_folder_;

    std::optional<Pending<Fetched>> manifest_;
    SizesToCome sizes_;
};

} // namespace qel
