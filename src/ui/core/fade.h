#pragma once

#include "ui/core/canvas.h"

namespace qel {

enum class FadeMode
{
    None,
    FadeIn,
    FadeOut,
    ZoomIn,
    ZoomOut,
    /// From the top left corner to the bottom right.
    Wipe,
};

constexpr int kFullyShown = 100;

/// Makes `result`, of the same size, show `percent` of `picture`, premultiplied as a layered window takes it.
void ComposeLayer(Canvas& picture, FadeMode mode, int percent, Canvas& result);

} // namespace qel
