#pragma once

#include "foundation/window/window.h"
#include "ui/core/control.h"

namespace qel {

/// The highlight that runs along a progress bar, from the bar's left edge.
struct Sheen
{
    int start = 0;
    int end = 0;

    /// One tick further along a bar of that width, and at most `full_length` long.
    void Advance(int bar_width, int full_length);
    bool operator==(const Sheen&) const = default;
};

/// "qelmainprogress": the thin line across the main window. It draws nothing itself, but moves two image children:
/// "progress_bar", which is also the marquee's block, and "progress_slide", the highlight.
class CQelMainProgressCtrl : public CControl
{
public:
    static constexpr uint32_t kFull = 1000;

    /// Ends the marquee.
    void SetPos(uint32_t permille);
    uint32_t GetPos() const { return value_; }

    /// For work of unknown length: a block runs along the line again and again.
    void StartMarquee();
    /// Leaves the line empty.
    void StopMarquee();
    bool IsMarqueeOn() const { return marquee_on_; }
    /// Stops the highlight until the value next changes.
    void StopSlide();

    /// Says where the window has the line; its width becomes that of a full bar.
    void PlaceLine(const Rect& line);

protected:
    void OnCreate(const CCtrlResInfo* description) override;
    void OnDestroy() override { clock_.Destroy(); }

private:
    static constexpr int kMarqueeWidth = 80;

    /// The hidden window whose timers drive the two animations.
    class Clock : public Window
    {
    public:
        explicit Clock(CQelMainProgressCtrl& owner) : owner_(owner) {}

        void Start(UINT_PTR timer) const;
        void Stop(UINT_PTR timer) const;

    protected:
        MessageResult ProcessWindowMessage(const WindowMessage& message) override;

    private:
        CQelMainProgressCtrl& owner_;
    };

    void StepMarquee();
    void StepSheen();
    void HideSlide();
    /// Shows a child at that stretch of the line, and repaints no more than it covers now or did before.
    void ShowAt(CControl& child, int x, int width);

    Clock clock_{*this};
    uint32_t value_ = 0;
    /// Of a full bar, until the window places the line with `PlaceLine`.
    int full_width_ = 690;
    int bar_width_ = 0;
    bool marquee_on_ = false;
    int marquee_x_ = -kMarqueeWidth;
    Sheen sheen_;
};

} // namespace qel
