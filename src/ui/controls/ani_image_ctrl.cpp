#include "ui/controls/ani_image_ctrl.h"

#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "ui/controls/image_ctrl.h"
#include "ui/core/description.h"

#include <numeric>

namespace qel {
namespace {

/// "100:200:" is two frames; what follows the last colon doesn't count.
std::vector<Milliseconds> ParseFrameTimes(std::wstring_view text)
{
    std::vector<Milliseconds> times;
    for (const std::wstring_view time : Split(text, L':'))
        times.emplace_back(std::max(LeadingInt(time), 0));
    times.pop_back();
    return times;
}

} // namespace

bool CAniImageCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    background_ = description.GetHex(L"bgcolor");
    if (Alpha(background_) == kOpaque)
        SetFlag(ControlFlag::Transparent, false);
    no_scale_ = description.GetBool(L"no_scale", no_scale_);

    std::wstring_view source = description.GetAttribute(L"image_ref");
    if (source.empty())
        source = description.GetAttribute(L"file");
    if (source.empty())
        return true;

    picture_ = LoadPicture(description).value_or(Picture());
    if (source.find(L".gif") == std::wstring_view::npos)
    {
        SetStrip(ParseFrameTimes(description.GetAttribute(L"frame")));
    }
    else
    {
        is_gif_ = true;
        frame_times_ = picture_.FrameTimes();
        frame_size_ = picture_.Extent();
    }
    return static_cast<bool>(picture_);
}

void CAniImageCtrl::SetStrip(std::vector<Milliseconds> frame_times)
{
    is_gif_ = false;
    frame_times_ = std::move(frame_times);
    const int count = std::max(static_cast<int>(frame_times_.size()), 1);
    frame_size_ = {picture_.Extent().width / count, picture_.Extent().height};
}

std::optional<Size> CAniImageCtrl::NaturalSize() const
{
    return no_scale_ ? std::nullopt : std::optional(frame_size_);
}

void CAniImageCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (description && description->GetBool(L"play"))
        Play({0, static_cast<int>(frame_times_.size()) - 1}, Playback::Repeat);
}

void CAniImageCtrl::Play(FrameRange range, Playback playback)
{
    const bool exists = range.first >= 0 && range.first <= range.last && range.last < std::ssize(frame_times_);
    const auto times = frame_times_.begin();
    range_time_ = exists ? std::accumulate(times + range.first, times + range.last + 1, 0ms) : 0ms;
    range_ = range;
    playback_ = playback;
    played_.Restart();

    if (range_time_ == 0ms)
        Stop();
    else if (!IsPlaying())
        timer_ = SetTimer(0, kTick);
    SetFrame(range.first);
}

void CAniImageCtrl::SetFrame(int frame)
{
    if (!picture_ || std::exchange(frame_, frame) == frame)
        return;

    if (is_gif_)
        picture_.SelectFrame(frame);
    Invalidate();
}

void CAniImageCtrl::OnTimer(TimerId timer, uint32_t)
{
    if (timer != timer_)
        return;

    // Going by the clock keeps the pace when ticks are late or lost.
    const Milliseconds elapsed = played_.Elapsed();
    if (elapsed > range_time_ && playback_ == Playback::Once)
        return Stop();

    int frame = range_.first;
    for (Milliseconds left = elapsed % range_time_; left >= frame_times_[frame]; ++frame)
        left -= frame_times_[frame];
    SetFrame(frame);
}

Rect CAniImageCtrl::FrameRect(int frame) const
{
    return Rect::At({is_gif_ ? 0 : ClampCoordinate(int64_t{frame} * frame_size_.width), 0}, frame_size_);
}

void CAniImageCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    DrawBackground(canvas, visible);
    DrawFrame(canvas, visible, frame_);
}

void CAniImageCtrl::DrawBackground(Canvas& canvas, const Rect& visible) const
{
    if (picture_)
        canvas.Fill(no_scale_ ? visible.Intersect(Rect::At(GetRect().Origin(), frame_size_)) : visible, background_);
}

void CAniImageCtrl::DrawFrame(Canvas& canvas, const Rect& visible, int frame, float opacity) const
{
    if (picture_)
        // Only that frame: a control wider than it shows nothing of the next ones in a strip.
        canvas.DrawImageAt(*picture_.Get(), GetRect().Origin(), FrameRect(frame), visible, opacity);
}

CControl* CAniImageCtrl::HitTest(Point at, ControlFlag required)
{
    CControl* hit = CControl::HitTest(at, required);
    if (hit != this || !Has(ControlFlag::HitTransparentCheck))
        return hit;

    // Beside the frame there is no pixel to ask, which counts as opaque.
    const Rect frame = FrameRect(frame_);
    const Point in_picture = at - GetRect().Origin() + frame.Origin();
    const std::optional<Argb> pixel = frame.Contains(in_picture) ? picture_.Pixel(in_picture) : std::nullopt;
    return pixel && Alpha(*pixel) == 0 ? nullptr : this;
}

} // namespace qel
