#pragma once

#include "ui/core/canvas.h"
#include "ui/core/control.h"
#include "ui/core/picture.h"

namespace qel {

/// "qelgamelogo": a picture that code supplies, drawn unscaled from the control's corner.
class CQelGameLogoCtrl : public CControl
{
public:
    void SetPicture(Picture picture)
    {
        picture_ = std::move(picture);
        Invalidate();
    }

protected:
    void OnDraw(Canvas& canvas, const Rect& visible) override
    {
        if (picture_)
            canvas.DrawImageAt(*picture_.Get(), GetRect().Origin(), picture_.Bounds(), visible);
    }

private:
    Picture picture_;
};

} // namespace qel
