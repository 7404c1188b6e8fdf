#pragma once

#include "engine/manifest/rfm_file_table.h"

namespace qel {

/// Builds `output_path` from a base file and the commands of a ".zrdelta" file (docs/formats.md), counting its bytes as
/// the job's done bytes. True only when the output is whole and has exactly the size and the objects of `expected`.
/// It never grows beyond that size, and is left for the caller to remove after a failure or a cancel.
[[nodiscard]] bool ApplyObjectDelta(const std::wstring& base_path, const std::wstring& delta_path,
                                    const std::wstring& output_path, const RFMFile& expected);

} // namespace qel
