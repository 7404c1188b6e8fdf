#pragma once

#include "engine/lists/patch_down_info.h"

namespace qel {

/// Keeps the last file of a list as it was until the whole patch has succeeded. Games list their version file last,
/// so that a half-patched game never calls itself current.
class LastFileBackup
{
public:
    /// Copies the file into the download folder, if it exists and the patch is going to touch it.
    void BackupLastFile(const CPatchDownInfo& info, const std::wstring& install_folder);

    /// Puts back only a copy that this object made: one that an earlier run left may be of any age.
    void RestoreLastFile() const;

private:
    std::wstring installed_;
    std::wstring backup_;
};

} // namespace qel
