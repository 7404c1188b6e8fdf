#include "ui/controls/scroll_pane_ctrl.h"

#include "ui/controls/image_ctrl.h"
#include "ui/core/resource_manager.h"

namespace qel {
namespace {

constexpr int kLineStep = 10;
constexpr int kPageStep = 50;
constexpr int kDragScrollZone = 15;

} // namespace

CScrollPaneCtrl::BarPart CScrollPaneCtrl::BarPart::FromShared(std::wstring_view name)
{
    const auto* image = dynamic_cast<const CImageCtrl*>(CRSCManager::GetInstance().FindSharedControl(name));
    if (!image || name.empty())
        return {};
    return {image->GetPicture().Clone(), {.top = image->FixedMargins().top, .bottom = image->FixedMargins().bottom}};
}

void CScrollPaneCtrl::BarPart::Draw(Canvas& canvas, Point at, int height) const
{
    DrawNineSlice(canvas, picture, Rect::At(at, {picture.Extent().width, height}), ends);
}

CScrollPaneCtrl::CScrollPaneCtrl()
{
    SetFlag(ControlFlag::WheelTarget);
    // The content is taller than the pane: nothing but the window onto it and the bar may show.
    SetFlag(ControlFlag::SelfClip);
}

bool CScrollPaneCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    track_ = BarPart::FromShared(description.GetAttribute(L"v_outer_ref"));
    thumb_ = BarPart::FromShared(description.GetAttribute(L"v_inner_ref"));
    top_padding_ = description.GetLength(L"top_padding");
    bottom_padding_ = description.GetLength(L"bottom_padding");
    return true;
}

void CScrollPaneCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (description)
        PlaceBar(*description);
    FitToContent(Redraw::No);
}

void CScrollPaneCtrl::PlaceBar(const CCtrlResInfo& description)
{
    bar_left_.SetRelative(right, -track_.picture.Extent().width);
    bar_right_.SetRelative(right, 0);
    bar_top_.SetRelative(top, 0);
    bar_bottom_.SetRelative(bottom, 0);

    const auto parse = [&](CAnchor& anchor, const std::wstring& edge) {
        anchor.Parse(*this, std::wstring(description.GetAttribute(L"vs_" + edge)) + L":this." + edge + L"_anchor");
    };
    parse(bar_left_, L"left");
    parse(bar_right_, L"right");
    parse(bar_top_, L"top");
    parse(bar_bottom_, L"bottom");
}

void CScrollPaneCtrl::FitToContent(Redraw redraw)
{
    UpdateThumb();
    UpdateContent(redraw);
}

Rect CScrollPaneCtrl::BarRect() const
{
    return Rect::From(
        {bar_left_.Evaluate(), bar_top_.Evaluate(), bar_right_.Evaluate() + 1, bar_bottom_.Evaluate() + 1});
}

int CScrollPaneCtrl::WindowHeight() const
{
    return BarRect().height - top_padding_ - bottom_padding_;
}

int CScrollPaneCtrl::ContentHeight() const
{
    const CControl* content = FindChild(kContentName);
    return content ? content->GetContentRect().height : 0;
}

void CScrollPaneCtrl::UpdateThumb()
{
    const int bar = BarRect().height;
    const int window = WindowHeight();
    if (bar < 0 || window < 0)
        return;

    const int content = ContentHeight();
    const int proportional = content > window ? ClampCoordinate(int64_t{window} * bar / content) : bar;
    thumb_height_ = std::max(proportional, thumb_.ends.top + thumb_.ends.bottom);
    // Against the thumb as it is drawn, so that it never runs past the bar.
    position_ = std::max(std::min(position_, ThumbWay()), 0);
}

void CScrollPaneCtrl::UpdateContent(Redraw redraw)
{
    CControl* content = FindChild(kContentName);
    if (!content || BarRect().height < 0 || WindowHeight() < 0)
        return;

    const int64_t hidden = ContentHeight() - WindowHeight();
    const int scrolled = hidden > 0 && ThumbWay() > 0 ? ClampCoordinate(hidden * position_ / ThumbWay()) : 0;
    content->top.SetRelative(top, top_padding_ - scrolled);
    if (redraw == Redraw::Yes)
        Invalidate();
}

void CScrollPaneCtrl::ScrollTo(int position)
{
    position = std::max(std::min(position, ThumbWay()), 0);
    if (std::exchange(position_, position) != position)
        UpdateContent(Redraw::Yes);
}

void CScrollPaneCtrl::OnLButtonDown(const MouseInput& mouse)
{
    const Point on_bar = mouse.at + GetRect().Origin() - BarRect().Origin();
    if (!thumb_.picture || on_bar.x < 0 || on_bar.x > thumb_.picture.Extent().width)
        return;

    if (on_bar.y < position_)
        return ScrollBy(-kPageStep);
    if (on_bar.y > position_ + thumb_height_)
        return ScrollBy(kPageStep);

    grasp_ = mouse.at.y - position_;
    CaptureMouse();
}

void CScrollPaneCtrl::OnMouseMove(const MouseInput& mouse)
{
    if (grasp_)
        ScrollTo(mouse.at.y - *grasp_);
}

void CScrollPaneCtrl::OnLButtonUp(const MouseInput&)
{
    if (std::exchange(grasp_, std::nullopt))
        ReleaseMouse();
}

void CScrollPaneCtrl::OnMouseWheel(const MouseInput&, int delta)
{
    ScrollBy(delta > 0 ? -kLineStep : kLineStep);
}

CControl* CScrollPaneCtrl::HitTestDrop(const FORMATETC& format, Point at)
{
    CControl* hit = CControl::HitTestDrop(format, at);
    // Every visible child is asked, wherever the point is; only a drag over this pane scrolls it.
    if (!GetRect().Contains(at))
        return hit;

    if (at.y <= top.Evaluate() + kDragScrollZone)
        ScrollBy(-kLineStep);
    else if (at.y >= bottom.Evaluate() - kDragScrollZone)
        ScrollBy(kLineStep);
    return hit;
}

void CScrollPaneCtrl::OnEvent(ControlEvent event, CControl& sender, uint32_t parameter)
{
    if (event == ControlEvent::HeightChanged)
        FitToContent(Redraw::Yes);
    else
        CControl::OnEvent(event, sender, parameter);
}

std::vector<Rect> CScrollPaneCtrl::GetClipRegion() const
{
    const Rect rect = GetRect();
    return {{rect.x, rect.y + top_padding_, rect.width, rect.height - top_padding_ - bottom_padding_}, BarRect()};
}

void CScrollPaneCtrl::OnDraw(Canvas& canvas, const Rect&)
{
    // The thumb keeps one pixel clear of the track's edge.
    const Rect bar = BarRect();
    track_.Draw(canvas, bar.Origin(), bar.height);
    thumb_.Draw(canvas, {bar.x + 1, bar.y + position_ + 1}, thumb_height_ - 2);
}

} // namespace qel
