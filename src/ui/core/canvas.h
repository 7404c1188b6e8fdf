#pragma once

#include "foundation/base/unique.h"
#include "ui/core/color.h"
#include "ui/core/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Gdiplus {
class Bitmap;
class Graphics;
class Image;
} // namespace Gdiplus

namespace qel {

/// 32-bit ARGB pixels that both GDI+ and GDI can draw on, addressed in the coordinates of the area that they cover.
class Canvas
{
public:
    /// The union of these rectangles, or everything.
    using Clip = std::optional<std::vector<Rect>>;

    /// Starts transparent. Null when the area is empty or too large.
    static std::unique_ptr<Canvas> Create(const Rect& area);

    Canvas();
    ~Canvas();

    const Rect& Area() const { return area_; }
    Gdiplus::Graphics& Graphics();
    Gdiplus::Image& AsImage();

    /// Row after row, from the top.
    std::span<Argb> Pixels();
    /// Empty outside the area.
    std::optional<Argb> Pixel(Point at);

    /// Returns the clip that it replaces.
    Clip SetClip(Clip clip);

    /// Overwrites every pixel, whatever the clip.
    void Clear(Argb color = 0);
    void Fill(const Rect& rect, Argb color);
    /// A frame `thickness` pixels wide, just inside `rect`.
    void DrawBorder(const Rect& rect, Argb color, int thickness);

    /// Stretches the part `from` of the image over `to`.
    void DrawImage(Gdiplus::Image& image, const Rect& to, const Rect& from, float opacity = 1);
    /// Draws the part `from` unscaled with its corner at `at`, but only what falls into `visible`.
    void DrawImageAt(Gdiplus::Image& image, Point at, const Rect& from, const Rect& visible, float opacity = 1);

    /// Lets GDI draw within `rect`, over the present pixels. What it changes becomes opaque, but what it paints in
    /// the colour `see_through` is taken back.
    void DrawWithGdi(const Rect& rect, const std::function<void(HDC)>& draw,
                     std::optional<Argb> see_through = std::nullopt);

    /// Copies `rect` to the same place of a device context. Alpha is ignored.
    void CopyTo(HDC target, const Rect& rect);
    /// The device context that holds the pixels.
    HDC Dc();

    /// Ends the canvas and keeps its pixels.
    static UniqueGdi<HBITMAP> ToBitmap(std::unique_ptr<Canvas> canvas);

private:
    void Flush();

    /// Hands a clip of one rectangle, which the canvas keeps to itself until then, to the graphics object.
    void ApplyClip();
    /// What the area and a clip of one rectangle that the canvas keeps leave of `rect`.
    Rect CutToClip(const Rect& rect) const;

    std::span<Argb> Row(int x, int y, int width);
    UniqueGdi<HRGN> DeviceClip(const Rect& within) const;

    Rect area_;
    Clip clip_;
    bool clip_applied_ = true;
    Argb* pixels_ = nullptr;
    UniqueGdi<HBITMAP> section_;
    UniqueDc dc_;
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
    std::unique_ptr<Gdiplus::Graphics> graphics_;
};

} // namespace qel
