#pragma once

#include "ui/core/control.h"

namespace qel {

/// "qeledit": a masked edit box for a short secret, which is a real child window of the view.
class CQelEditCtrl : public CControl
{
public:
    /// Null once the view's window has gone.
    HWND EditWindow() const;

protected:
    void OnCreate(const CCtrlResInfo* description) override;
    void OnPaneSized() override { PlaceWindow(EditWindow(), GetRect()); }
    void OnDestroy() override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

private:
    /// The view's window owns it too, and may destroy it first.
    HWND edit_ = nullptr;
    UniqueGdi<HFONT> font_;
};

} // namespace qel
