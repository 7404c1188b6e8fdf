#pragma once

#include "ui/core/control.h"
#include "ui/core/picture.h"

namespace qel {

/// "scrollpane": shows part of its tall child "inner_content", with a scroll bar made of two shared images.
class CScrollPaneCtrl : public CControl
{
public:
    CScrollPaneCtrl();

    /// How far the thumb is from the top of the bar.
    int Position() const { return position_; }
    int ThumbHeight() const { return thumb_height_; }
    /// In pixels of the thumb's way.
    void ScrollBy(int delta) { ScrollTo(position_ + delta); }

    /// Also scrolls, when something is dragged near the top or the bottom.
    CControl* HitTestDrop(const FORMATETC& format, Point at) override;
    void OnEvent(ControlEvent event, CControl& sender, uint32_t parameter) override;
    void OnLButtonDown(const MouseInput& mouse) override;
    void OnMouseMove(const MouseInput& mouse) override;
    void OnLButtonUp(const MouseInput& mouse) override;
    void OnMouseWheel(const MouseInput& mouse, int delta) override;

protected:
    static constexpr std::wstring_view kContentName = L"inner_content";

    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnCreate(const CCtrlResInfo* description) override;
    void OnPaneSized() override { FitToContent(Redraw::No); }
    void OnDraw(Canvas& canvas, const Rect& visible) override;
    std::vector<Rect> GetClipRegion() const override;

private:
    /// The track or the thumb: a picture that is stretched between its two ends.
    struct BarPart
    {
        Picture picture;
        Insets ends;

        static BarPart FromShared(std::wstring_view name);
        void Draw(Canvas& canvas, Point at, int height) const;
    };

    /// By default a column of the track's width, at the right edge and as high as the pane.
    void PlaceBar(const CCtrlResInfo& description);
    Rect BarRect() const;
    int WindowHeight() const;
    int ContentHeight() const;
    int ThumbWay() const { return BarRect().height - thumb_height_; }
    void ScrollTo(int position);
    void FitToContent(Redraw redraw);
    void UpdateThumb();
    void UpdateContent(Redraw redraw);

    CAnchor bar_left_;
    CAnchor bar_right_;
    CAnchor bar_top_;
    CAnchor bar_bottom_;
    BarPart track_;
    BarPart thumb_;
    int top_padding_ = 0;
    int bottom_padding_ = 0;
    int thumb_height_ = 0;
    int position_ = 0;
    /// While the thumb is dragged: the pointer's y less the position.
    std::optional<int> grasp_;
};

} // namespace qel
