#pragma once

#include "foundation/base/stage.h"

namespace qel {

/// How far an install has come, for the panes and the companion app.
struct InstallProgress
{
    /// Of the current stage.
    uint64_t total_bytes = 0;
    uint64_t done_bytes = 0;

    /// Of the whole install.
    uint32_t percent = 0;
    uint32_t permille = 0;

    Stage stage = Stage::None;
};

} // namespace qel
