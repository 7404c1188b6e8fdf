#pragma once

namespace qel {

/// Looks after "kelvane.dll", the installer engine, in the launcher's data folder.
class ExtensionManager
{
public:
    /// False only when a download was needed and failed. The old module is then as it was.
    static bool Update();
};

} // namespace qel
