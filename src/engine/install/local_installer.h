#pragma once

#include "engine/install/archive/package_part.h"
#include "engine/install/installer.h"

#include <optional>
#include <vector>

namespace qel {

/// Installs from a setup package: a program that carries the list of its parts and, as a rule, the first of them.
/// The other parts are files beside it that differ from it only in their extension.
class CLocalInstaller : public CQELInstaller
{
public:
    using CQELInstaller::CQELInstaller;

    bool Install() override;

protected:
    /// Checks the package and unpacks it. `names`, if given, receives those of the files written, relative to
    /// `folder`.
    bool InstallInto(const std::wstring& folder, std::vector<std::wstring>* names);

private:
    struct Package
    {
        std::vector<PackagePart> parts;
        bool is_cabinet = false;
    };

    std::optional<Package> ReadPackageFileList() const;
    bool CheckPackagePart(const PackagePart& part) const;
};

/// Unpacks a package of patch files and records them, so that the game's next patch needn't download them.
class CManualPatchInstaller final : public CLocalInstaller
{
public:
    using CLocalInstaller::CLocalInstaller;

    bool Install() override;

private:
    std::wstring PatchFolder() const;
    bool SaveManualPatchInfo(const std::wstring& folder, const std::vector<std::wstring>& names) const;
};

} // namespace qel
