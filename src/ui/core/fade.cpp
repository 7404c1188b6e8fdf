#include "ui/core/fade.h"

#include <algorithm>

namespace qel {
namespace {

void Dim(std::span<Argb> pixels, int percent)
{
    const auto level = static_cast<uint32_t>(percent * kOpaque / kFullyShown);
    for (Argb& pixel : pixels)
        pixel = MakeArgb(Alpha(pixel) * level >> 8, Red(pixel), Green(pixel), Blue(pixel));
}

/// Growing with the square of the progress makes the window seem to come nearer at an even pace.
void Zoom(Canvas& picture, int percent, Canvas& result)
{
    const Rect& whole = picture.Area();
    const auto scale = [&](int64_t length) {
        return static_cast<int>(length * percent * percent / (kFullyShown * kFullyShown));
    };
    const Size size{scale(whole.width), scale(whole.height)};

    result.Clear();
    result.DrawImage(picture.AsImage(),
                     Rect::At({(whole.width - size.width) / 2, (whole.height - size.height) / 2}, size), whole);
}

/// The edge runs parallel to the diagonal, which it reaches half way.
void Wipe(std::span<Argb> pixels, Size size, int percent)
{
    const int64_t reach = int64_t{size.width} * percent / (kFullyShown / 2);
    for (int y = 0; y < size.height; ++y)
    {
        const int64_t shown = std::clamp<int64_t>(reach - int64_t{y} * size.width / size.height, 0, size.width);
        const std::span<Argb> row =
            pixels.subspan(static_cast<size_t>(y) * static_cast<size_t>(size.width), static_cast<size_t>(size.width));
        std::ranges::fill(row.subspan(static_cast<size_t>(shown)), 0);
    }
}

void Premultiply(std::span<Argb> pixels)
{
    for (Argb& pixel : pixels)
    {
        const uint32_t alpha = Alpha(pixel);
        pixel = MakeArgb(alpha, Red(pixel) * alpha / kOpaque, Green(pixel) * alpha / kOpaque,
                         Blue(pixel) * alpha / kOpaque);
    }
}

} // namespace

void ComposeLayer(Canvas& picture, FadeMode mode, int percent, Canvas& result)
{
    if (mode == FadeMode::ZoomIn || mode == FadeMode::ZoomOut)
        Zoom(picture, percent, result);
    else
        std::ranges::copy(picture.Pixels(), result.Pixels().begin());

    if (mode == FadeMode::FadeIn || mode == FadeMode::FadeOut)
        Dim(result.Pixels(), percent);
    else if (mode == FadeMode::Wipe)
        Wipe(result.Pixels(), result.Area().Extent(), percent);
    Premultiply(result.Pixels());
}

} // namespace qel
