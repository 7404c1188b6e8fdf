#pragma once

#include "ui/core/canvas.h"
#include "ui/core/control.h"
#include "ui/core/picture.h"

namespace qel {

/// The picture of the "image" or "aniimage" control of that name in the shared layout. None for any other control.
Picture CloneSharedPicture(std::wstring_view name);

/// The picture that a description's "image_ref" names, or else its "file".
/// Empty, as against holding no picture, when the archive has no such file.
std::optional<Picture> LoadPicture(const CCtrlResInfo& description);

/// Stretches `picture` over `to`, but for its `fixed` margins: those keep their thickness and the corners their size.
/// A `center_fill` other than 0 takes the place of the picture's middle.
void DrawNineSlice(Canvas& canvas, const Picture& picture, const Rect& to, const Insets& fixed, Argb center_fill = 0);

/// "image": a still picture, drawn as a nine-slice frame. It never takes the mouse.
class CImageCtrl : public CControl
{
public:
    CImageCtrl() { SetFlag(ControlFlag::NoHitTest); }

    const Picture& GetPicture() const { return picture_; }
    const Insets& FixedMargins() const { return fixed_; }

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    std::optional<Size> NaturalSize() const override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    /// What to copy for a control of that size. Null when it is too large or too small to keep.
    Gdiplus::Image* Rendered(Size size);

    Picture picture_;
    Insets fixed_;
    Argb center_fill_ = 0;
    /// Stretching costs as much as the whole control, however little of it needs painting, so its result is kept.
    std::unique_ptr<Canvas> stretched_;
};

} // namespace qel
