#include "ui/core/canvas.h"

#include "ui/core/gdiplus.h"

#include <algorithm>

namespace qel {
namespace {

constexpr int64_t kMaxPixels = 8192 * 8192;
/// Far too little to see, and more than the rounding that makes Wine drop a stretched image's first row and column.
constexpr float kHeadStart = 1.0f / 256;

UniqueGdi<HRGN> MakeRegion(const Rect& rect)
{
    return UniqueGdi<HRGN>(CreateRectRgn(rect.x, rect.y, rect.EndX(), rect.EndY()));
}

} // namespace

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

std::unique_ptr<Canvas> Canvas::Create(const Rect& area)
{
    if (area.IsEmpty() || int64_t{area.width} * area.height > kMaxPixels)
        return nullptr;

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = area.width;
    format.bmiHeader.biHeight = -area.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 8 * sizeof(Argb);

    auto canvas = std::make_unique<Canvas>();
    void* bits = nullptr;
    canvas->section_.Reset(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    canvas->dc_.Reset(CreateCompatibleDC(nullptr));
    if (!canvas->section_ || !canvas->dc_)
        return nullptr;
    SelectObject(canvas->dc_.Get(), canvas->section_.Get());
    SetViewportOrgEx(canvas->dc_.Get(), -area.x, -area.y, nullptr);

    const int stride = area.width * static_cast<int>(sizeof(Argb));
    canvas->area_ = area;
    canvas->pixels_ = static_cast<Argb*>(bits);
    canvas->bitmap_ = std::make_unique<Gdiplus::Bitmap>(area.width, area.height, stride, PixelFormat32bppARGB,
                                                        static_cast<BYTE*>(bits));
    canvas->graphics_ = std::make_unique<Gdiplus::Graphics>(canvas->bitmap_.get());
    if (canvas->graphics_->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    canvas->graphics_->SetPageUnit(Gdiplus::UnitPixel);
    canvas->graphics_->TranslateTransform(static_cast<float>(-area.x), static_cast<float>(-area.y));
    return canvas;
}

UniqueGdi<HBITMAP> Canvas::ToBitmap(std::unique_ptr<Canvas> canvas)
{
    canvas->Flush();
    return std::move(canvas->section_);
}

void Canvas::Flush()
{
    graphics_->Flush(Gdiplus::FlushIntentionSync);
    GdiFlush();
}

Gdiplus::Image& Canvas::AsImage()
{
    Flush();
    return *bitmap_;
}

HDC Canvas::Dc()
{
    Flush();
    return dc_.Get();
}

std::span<Argb> Canvas::Pixels()
{
    Flush();
    return {pixels_, static_cast<size_t>(area_.width * area_.height)};
}

std::span<Argb> Canvas::Row(int x, int y, int width)
{
    return {pixels_ + (y - area_.y) * area_.width + (x - area_.x), static_cast<size_t>(width)};
}

std::optional<Argb> Canvas::Pixel(Point at)
{
    if (!area_.Contains(at))
        return std::nullopt;
    Flush();
    return Row(at.x, at.y, 1).front();
}

Gdiplus::Graphics& Canvas::Graphics()
{
    ApplyClip();
    return *graphics_;
}

Canvas::Clip Canvas::SetClip(Clip clip)
{
    // A clip of one rectangle, as a repaint of one place has, stays with the canvas until a drawing needs the graphics
    // object to apply it: it cuts unscaled images and fills exactly, and far faster than the graphics object clips
    // them.
    graphics_->ResetClip();
    clip_applied_ = !clip || clip->size() != 1;
    if (clip && clip->size() != 1)
    {
        Gdiplus::Region region(Gdiplus::Rect{});
        for (const Rect& rect : *clip)
            region.Union(ToGdiplus(rect.Intersect(area_)));
        graphics_->SetClip(&region);
    }
    return std::exchange(clip_, std::move(clip));
}

void Canvas::ApplyClip()
{
    if (!std::exchange(clip_applied_, true))
        graphics_->SetClip(ToGdiplus(clip_->front().Intersect(area_)));
}

Rect Canvas::CutToClip(const Rect& rect) const
{
    const Rect inside = rect.Intersect(area_);
    return clip_applied_ ? inside : inside.Intersect(clip_->front());
}

void Canvas::Clear(Argb color)
{
    std::ranges::fill(Pixels(), color);
}

void Canvas::Fill(const Rect& rect, Argb color)
{
    const Rect inside = CutToClip(rect);
    if (Alpha(color) == 0 || inside.IsEmpty())
        return;

    const Gdiplus::SolidBrush brush(color);
    graphics_->FillRectangle(&brush, ToGdiplus(inside));
}

void Canvas::DrawBorder(const Rect& rect, Argb color, int thickness)
{
    // Four fills land on exact pixels, where a wide pen is rounded differently from one system to the next.
    const Rect hole = rect.Inset(thickness, thickness);
    if (hole.IsEmpty())
        return Fill(rect, color);

    Fill({rect.x, rect.y, rect.width, thickness}, color);
    Fill({rect.x, hole.EndY(), rect.width, thickness}, color);
    Fill({rect.x, hole.y, thickness, hole.height}, color);
    Fill({hole.EndX(), hole.y, thickness, hole.height}, color);
}

void Canvas::DrawImage(Gdiplus::Image& image, const Rect& to, const Rect& from, float opacity)
{
    if (from.IsEmpty() || to.Intersect(area_).IsEmpty())
        return;

    // Unscaled, only the part that the clip leaves is copied.
    const bool stretched = to.Extent() != from.Extent();
    if (stretched)
        ApplyClip();
    const Rect place = stretched ? to : CutToClip(to);
    if (place.IsEmpty())
        return;
    const Rect part = stretched ? from : place.Moved(from.Origin() - to.Origin());

    Gdiplus::ImageAttributes attributes;
    // Mirrored at its edges, a stretched image doesn't fade into the nothing around it.
    Gdiplus::RectF target = ToGdiplusF(place);
    if (stretched)
    {
        attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        target.Offset(-kHeadStart, -kHeadStart);
    }
    if (opacity < 1)
    {
        const Gdiplus::ColorMatrix fade{
            {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, opacity, 0}, {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&fade);
    }
    const Gdiplus::RectF source = ToGdiplusF(part);
    graphics_->DrawImage(&image, target, source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel,
                         stretched || opacity < 1 ? &attributes : nullptr);
}

void Canvas::DrawImageAt(Gdiplus::Image& image, Point at, const Rect& from, const Rect& visible, float opacity)
{
    const Point shift = at - from.Origin();
    const Rect whole{0, 0, ClampCoordinate(image.GetWidth()), ClampCoordinate(image.GetHeight())};
    const Rect to = from.Intersect(whole).Moved(shift).Intersect(visible);
    DrawImage(image, to, to.Moved(Point{} - shift), opacity);
}

UniqueGdi<HRGN> Canvas::DeviceClip(const Rect& within) const
{
    UniqueGdi<HRGN> region = MakeRegion({});
    for (const Rect& rect : clip_.value_or(std::vector{within}))
    {
        const UniqueGdi<HRGN> part = MakeRegion(rect.Intersect(within).Moved(Point{} - area_.Origin()));
        CombineRgn(region.Get(), region.Get(), part.Get(), RGN_OR);
    }
    return region;
}

void Canvas::DrawWithGdi(const Rect& rect, const std::function<void(HDC)>& draw, std::optional<Argb> see_through)
{
    const Rect inside = rect.Intersect(area_);
    if (inside.IsEmpty())
        return;

    const HDC dc = Dc();
    std::vector<Argb> before;
    for (int y = inside.y; y < inside.EndY(); ++y)
        std::ranges::copy(Row(inside.x, y, inside.width), std::back_inserter(before));

    const int state = SaveDC(dc);
    SelectClipRgn(dc, DeviceClip(inside).Get());
    draw(dc);
    RestoreDC(dc, state);
    GdiFlush();

    // GDI knows no alpha and leaves 0 there.
    auto old = before.begin();
    for (int y = inside.y; y < inside.EndY(); ++y)
    {
        for (Argb& pixel : Row(inside.x, y, inside.width))
        {
            const Argb was = *old++;
            const bool untouched = pixel == was || (see_through && ToColorRef(pixel) == ToColorRef(*see_through));
            pixel = untouched ? was : pixel | kOpaqueBlack;
        }
    }
}

void Canvas::CopyTo(HDC target, const Rect& rect)
{
    BitBlt(target, rect.x, rect.y, rect.width, rect.height, Dc(), rect.x, rect.y, SRCCOPY);
}

} // namespace qel
