#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/com.h"
#include "foundation/base/event.h"
#include "ui/core/color.h"
#include "ui/core/geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace Gdiplus {
class Bitmap;
class Image;
} // namespace Gdiplus

namespace qel {

/// A stream over its own copy of `bytes`. Empty when memory runs out.
ComPtr<IStream> MakeMemoryStream(ByteView bytes);

/// A decoded PNG, JPEG, GIF or BMP image, or none.
class Picture
{
public:
    Picture() = default;
    Picture(Picture&&) = default;
    Picture& operator=(Picture&&) = default;

    /// None for an empty stream pointer, and for bytes that are no image.
    explicit Picture(ComPtr<IStream> stream);
    explicit Picture(ByteView bytes) : Picture(MakeMemoryStream(bytes)) {}

    explicit operator bool() const { return image_ != nullptr; }
    Gdiplus::Image* Get() const;

    Size Extent() const { return size_; }
    Rect Bounds() const { return Rect::At({}, size_); }
    /// Of the selected frame. Empty outside the picture.
    std::optional<Argb> Pixel(Point at) const;

    /// The same picture for another owner, who can select frames without moving this one's.
    Picture Clone() const;

    /// How long each frame of an animated GIF shows. A still picture has one frame.
    std::vector<Milliseconds> FrameTimes() const;
    void SelectFrame(int frame);

private:
    UINT FrameCount() const;

    ComPtr<IStream> stream_;
    std::shared_ptr<Gdiplus::Bitmap> image_;
    Size size_;
};

} // namespace qel
