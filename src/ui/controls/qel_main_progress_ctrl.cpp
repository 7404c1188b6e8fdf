#include "ui/controls/qel_main_progress_ctrl.h"

#include "ui/controls/image_ctrl.h"
#include "ui/core/control_engine.h"

namespace qel {
namespace {

constexpr std::wstring_view kBar = L"progress_bar";
constexpr std::wstring_view kSlide = L"progress_slide";

constexpr UINT_PTR kSheenTimer = 0xF00D;
constexpr UINT_PTR kMarqueeTimer = 0xBAB0;
constexpr Milliseconds kTick = 16ms;
constexpr int kPixelsPerTick = 5;
constexpr int kLineHeight = 3;

} // namespace

void Sheen::Advance(int bar_width, int full_length)
{
    if (bar_width < end)
    {
        *this = {};
        return;
    }

    // On a bar shorter than itself it slows down, or it would only flicker.
    const int quarter = full_length / 4;
    const int step = bar_width < full_length && quarter > 0 ? bar_width / quarter + 1 : kPixelsPerTick;
    end = std::min(end + step, bar_width);
    if (end == bar_width)
        start = std::min(start + step, bar_width);
    if (end - start > full_length)
        start = std::min(start + step, end);
    if (start == bar_width)
        *this = {};
}

void CQelMainProgressCtrl::Clock::Start(UINT_PTR timer) const
{
    if (Handle())
        ::SetTimer(Handle(), timer, ToWaitTime(kTick), nullptr);
}

void CQelMainProgressCtrl::Clock::Stop(UINT_PTR timer) const
{
    if (Handle())
        ::KillTimer(Handle(), timer);
}

MessageResult CQelMainProgressCtrl::Clock::ProcessWindowMessage(const WindowMessage& message)
{
    if (message.id == WM_TIMER && message.wparam == kMarqueeTimer)
        owner_.StepMarquee();
    else if (message.id == WM_TIMER && message.wparam == kSheenTimer)
        owner_.StepSheen();
    else if (message.id != WM_TIMER && message.id != WM_ERASEBKGND)
        return kNotHandled;
    return 0;
}

void CQelMainProgressCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (!description)
        return;

    // Without its clock the bar still shows the value; it just doesn't move in between.
    const WindowOptions options{.parent = ViewWindow(), .style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN};
    if (clock_.Create({.name = L"ProgressWindow"}, options))
        PlaceWindow(clock_.Handle(), GetRect());
}

void CQelMainProgressCtrl::PlaceLine(const Rect& line)
{
    PlaceWindow(clock_.Handle(), line);
    full_width_ = ClampCoordinate(line.width);
}

void CQelMainProgressCtrl::SetPos(uint32_t permille)
{
    if (marquee_on_)
        StopMarquee();

    permille = std::min(permille, kFull);
    if (std::exchange(value_, permille) == permille)
        return;

    bar_width_ = full_width_ * static_cast<int>(value_) / static_cast<int>(kFull);
    if (auto* bar = FindChild<CImageCtrl>(kBar))
    {
        ShowAt(*bar, left.Evaluate(), bar_width_);
        clock_.Start(kSheenTimer);
    }
}

void CQelMainProgressCtrl::StartMarquee()
{
    marquee_on_ = true;
    clock_.Start(kMarqueeTimer);
    StopSlide();
}

void CQelMainProgressCtrl::StopMarquee()
{
    value_ = 0;
    bar_width_ = 0;
    marquee_on_ = false;
    clock_.Stop(kMarqueeTimer);

    if (auto* bar = FindChild<CImageCtrl>(kBar))
        bar->Show(false);
    // With no width, so that it doesn't stand on the empty line until its next step.
    if (auto* slide = FindChild<CImageCtrl>(kSlide))
        ShowAt(*slide, left.Evaluate(), 0);
}

void CQelMainProgressCtrl::StopSlide()
{
    HideSlide();
    clock_.Stop(kSheenTimer);
}

void CQelMainProgressCtrl::HideSlide()
{
    sheen_ = {};
    if (auto* slide = FindChild<CImageCtrl>(kSlide); slide && slide->IsVisible())
        slide->Show(false);
}

void CQelMainProgressCtrl::StepMarquee()
{
    marquee_x_ += kPixelsPerTick;
    if (auto* bar = FindChild<CImageCtrl>(kBar))
        ShowAt(*bar, marquee_x_, kMarqueeWidth);
    if (marquee_x_ > full_width_)
        marquee_x_ = -kMarqueeWidth;
}

void CQelMainProgressCtrl::StepSheen()
{
    auto* slide = FindChild<CImageCtrl>(kSlide);
    if (!slide || bar_width_ == 0)
        return HideSlide();

    sheen_.Advance(bar_width_, slide->GetPicture().Extent().width);
    // The sheen counts from the start of the bar, which is this control's left edge.
    ShowAt(*slide, left.Evaluate() + sheen_.start, sheen_.end - sheen_.start);
}

void CQelMainProgressCtrl::ShowAt(CControl& child, int x, int width)
{
    const Rect own = GetRect();
    const Rect place{x, own.y, width, kLineHeight};
    const Rect changed = (child.IsVisible() ? child.GetRect().Union(place) : place).Intersect(own);

    child.Show(true, Redraw::No);
    child.MoveTo(place, Redraw::No);
    if (Engine() && !changed.IsEmpty())
        Engine()->RedrawRect(changed);
}

} // namespace qel
