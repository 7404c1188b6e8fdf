/*
 * Packs four components into one 32-bit number by shifts, takes them out again by narrowing casts,
 * and converts the result for GDI.
 */
#pragma once

#include "foundation/base/win32.h"

#include <cstdint>

namespace qel {

/// 0xAARRGGBB, not premultiplied.
using Argb = uint32_t;

constexpr Argb kOpaqueBlack = 0xFF000000;
constexpr Argb kOpaqueWhite = 0xFFFFFFFF;
constexpr Argb kClearWhite = 0x00FFFFFF;
constexpr uint8_t kOpaque = 0xFF;

// clang-format off
constexpr uint8_t Alpha(Argb color) { return static_cast<uint8_t>(color >> 24); }
constexpr uint8_t Red(Argb color) { return static_cast<uint8_t>(color >> 16); }
constexpr uint8_t Green(Argb color) { return static_cast<uint8_t>(color >> 8); }
constexpr uint8_t Blue(Argb color) { return static_cast<uint8_t>(color); }
// clang-format on

constexpr Argb MakeArgb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Alpha is lost and the order turns round, as GDI keeps red in the low byte: 0xFF112233 becomes
// 0x00332211.
constexpr COLORREF ToColorRef(Argb color)
{
    return RGB(Red(color), Green(color), Blue(color));
}

} // namespace qel
