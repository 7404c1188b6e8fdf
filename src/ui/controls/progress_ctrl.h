#pragma once

#include "ui/controls/text_style.h"
#include "ui/core/control.h"
#include "ui/core/picture.h"

namespace qel {

/// "progress": a plain framed bar with a caption. It stands at one half; the bars that move are the launcher's own.
class CProgressCtrl : public CControl
{
protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    Picture bar_;
    TextStyle style_;
    Argb background_ = 0xFFFAFAFA;
    Argb border_color_ = 0xFFE8E8E8;
    Argb font_color_ = 0xFFAAAAAA;
};

} // namespace qel
