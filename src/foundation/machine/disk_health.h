#pragma once

#include "foundation/machine/device.h"

#include <string>
#include <vector>

namespace qel {

namespace smart {

/// The fixed drives ("C:") whose S.M.A.R.T. attributes report trouble. A drive that can't be asked counts as sound.
/// Logs what it finds.
std::vector<std::wstring> CheckUnstablePhysicalDrives();

/// The same for given drives. The n-th of them is taken to be physical drive n.
std::vector<std::wstring> CheckUnstablePhysicalDrives(const std::vector<std::wstring>& drives,
                                                      const DeviceOpener& open);

} // namespace smart
} // namespace qel
