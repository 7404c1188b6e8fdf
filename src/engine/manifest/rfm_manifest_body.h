#pragma once

#include "engine/manifest/rfm_file_table.h"

namespace qel {

enum class RFMBodyKind
{
    Release, ///< The files of a release.
    Delta,   ///< For some files, the objects of a delta from an earlier release.
    Stored,  ///< What the local files hold; an entry may be unfinished.
};

/// What a manifest says about files.
struct RFMManifestBody
{
    /// Empty unless the text has a version and at least one file, and every entry is sound for a body of that kind.
    static std::optional<RFMManifestBody> Parse(std::wstring_view json, RFMBodyKind kind);

    /// Compact JSON, with the file table as a string.
    std::wstring ToText() const;

    std::wstring version = L"1.0";
    RFMFileTable files;
};

} // namespace qel
