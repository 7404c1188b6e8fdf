#pragma once

#include "engine/install/phased_install_manager.h"

namespace qel {

/// The manager of an install from an object manifest. Only its preparation is its own.
class RFMInstallManger : public PhasedInstallManager
{
public:
    using PhasedInstallManager::PhasedInstallManager;

    /// Fetches the release's manifest, for a while, then takes up an unfinished install of it or settles the folder of
    /// a new one.
    bool Prepare() override;

private:
    bool FetchManifestWithin();
    bool PrepareWithPlayer();
    bool ResumeUnfinishedInstall();
    bool StartNewRecord();

    /// The record of an unfinished install is kept here.
    std::wstring data_folder_;
};

} // namespace qel
