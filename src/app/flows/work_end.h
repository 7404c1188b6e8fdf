#pragma once

#include "foundation/base/failure.h"

namespace qel {

/// Whether a failure has reached the player yet.
enum class Shown
{
    NotYet,
    Already, ///< Or told otherwise.
};

/// How a flow's work ended, and whether the window that it ran in has shown its failure.
struct WorkEnd
{
    Outcome outcome;
    Shown shown = Shown::NotYet;
};

} // namespace qel
