#pragma once

#include "foundation/base/tick_counter.h"
#include "ui/core/canvas.h"
#include "ui/core/control.h"
#include "ui/core/picture.h"

namespace qel {

/// Frames by number, both ends included.
struct FrameRange
{
    int first = 0;
    int last = 0;
};

/// "aniimage": one frame at a time, unscaled, of an animated GIF or of a strip of frames that lie side by side.
class CAniImageCtrl : public CControl
{
public:
    enum class Playback
    {
        Once,
        Repeat,
    };

    const Picture& GetPicture() const { return picture_; }
    const std::vector<Milliseconds>& FrameTimes() const { return frame_times_; }
    int CurrentFrame() const { return frame_; }
    bool IsPlaying() const { return timer_ != 0; }

    /// A range that isn't there, or takes no time, just shows its first frame.
    void Play(FrameRange range, Playback playback);
    /// The frame that shows stays.
    void Stop() { KillTimer(timer_); }
    void SetFrame(int frame);

    /// With "hit_transparent_check", a fully transparent pixel is no part of the control.
    CControl* HitTest(Point at, ControlFlag required = ControlFlag::None) override;
    void OnTimer(TimerId timer, uint32_t cookie) override;

protected:
    static constexpr Milliseconds kTick = 50ms;

    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnCreate(const CCtrlResInfo* description) override;
    std::optional<Size> NaturalSize() const override;
    void OnDraw(Canvas& canvas, const Rect& visible) override;

    /// Takes the picture as a strip of that many equal frames.
    void SetStrip(std::vector<Milliseconds> frame_times);
    void DrawBackground(Canvas& canvas, const Rect& visible) const;
    void DrawFrame(Canvas& canvas, const Rect& visible, int frame, float opacity = 1) const;

private:
    Rect FrameRect(int frame) const;

    Picture picture_;
    bool is_gif_ = false;
    bool no_scale_ = false;
    Argb background_ = 0;
    Size frame_size_;
    std::vector<Milliseconds> frame_times_;
    int frame_ = 0;

    TimerId timer_ = 0;
    FrameRange range_;
    Milliseconds range_time_{};
    Playback playback_ = Playback::Once;
    CTickCounter played_;
};

} // namespace qel
