#pragma once

#include <cstdint>
#include <string>

namespace qel {

/// One part of a zip archive, or one cabinet of a set, and where it lies.
struct PackagePart
{
    std::wstring path;

    /// Not 0 when the part follows a setup program in its file.
    uint64_t data_offset = 0;

    /// How many of the file's bytes are the part's. A signature may follow them.
    uint64_t size = 0;

    /// The Adler-32 that the package's list gives; 0 for none.
    uint32_t checksum = 0;
};

} // namespace qel
