#pragma once

#include "engine/install/installer.h"

#include <memory>

namespace qel {

/// The installer for the job's install type. Null, with the job's error set, when it has none.
std::unique_ptr<CQELInstaller> CreateInstaller(const InstallParams& params);

} // namespace qel
