#pragma once

#include "engine/install/archive/unzip_file.h"
#include "games/job_params.h"

namespace qel {

// The last step of an install from a package. Both procedures set the job's stage and counters, and record its error
// unless it was cancelled. Without parts there is nothing to do, and they succeed.

/// Unpacks a set of cabinets. When one fails, the files that the one before it has newly made are deleted again.
/// The log then shows the failed cabinet's first bytes, unless `type` is a local package. `names`, if given, receives
/// those of the files written, relative to `folder`.
bool ExtractCab(const std::vector<PackagePart>& cabinets, const std::wstring& folder, InstallType type,
                std::vector<std::wstring>* names = nullptr);

/// Unpacks the parts of one zip archive. `names`, if given, receives those of its files, relative to `folder`.
bool ExtractZip(const std::vector<PackagePart>& parts, ZipLayout layout, const std::wstring& folder,
                std::vector<std::wstring>* names = nullptr);

} // namespace qel
