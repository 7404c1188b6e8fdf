#pragma once

// The one way in to GDI+, for source files only: its headers are heavy.
#include "ui/core/geometry.h"

#include <gdiplus.h>

namespace qel {

inline Gdiplus::Rect ToGdiplus(const Rect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

inline Gdiplus::RectF ToGdiplusF(const Rect& rect)
{
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
            static_cast<float>(rect.height)};
}

} // namespace qel
