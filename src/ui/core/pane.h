#pragma once

#include "ui/core/control.h"

namespace qel {

/// "pane": the root of a layout. It sizes the top-level window, and the launcher's panes derive from it.
class CPane : public CControl
{
public:
    /// For marking ranges of rich text.
    static constexpr COLORREF kRed = RGB(255, 0, 20);
    static constexpr COLORREF kHighlight = RGB(192, 255, 0);
    static constexpr COLORREF kGrey = RGB(153, 153, 153);
    static constexpr COLORREF kLightGrey = RGB(221, 221, 221);
    static constexpr COLORREF kWhite = RGB(255, 255, 255);

    Size DefaultSize() const { return default_size_; }
    /// As the layout gives it; nothing enforces it.
    Size MaxSize() const { return max_size_; }

    /// Gives the top-level window that size, with its corner where its client area begins now.
    void ResizeFrame(Size size) const;
    virtual void ApplyDefaultSize() { ResizeFrame(default_size_); }

    /// The view has a new size, which the anchors already reflect.
    virtual void OnViewSize() {}

    /// In a resizable pane, dragging the grip "grip_nwse" resizes the window.
    void OnEvent(ControlEvent event, CControl& sender, uint32_t parameter) override;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnCreate(const CCtrlResInfo* description) override;

private:
    Size default_size_;
    Size min_size_;
    Size max_size_;
    bool resizable_ = false;
    Rect frame_at_grip_start_;
};

} // namespace qel
