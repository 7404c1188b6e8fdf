#pragma once

#include "engine/install/installer.h"

namespace qel {

/// Installs the release that the job's current manifest describes, but for what the stored one has on record.
class RFMInstaller : public CQELInstaller
{
public:
    using CQELInstaller::CQELInstaller;

    bool Install() override;
};

} // namespace qel
