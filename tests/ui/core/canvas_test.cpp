/*
 * Paints one sequence of fills and images under two forms of the same clip and compares the
 * results pixel by pixel. A second pass over the pixels makes sure that the clip let through its
 * whole rectangle and nothing else, since two equally wrong pictures would also match.
 */
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

using CanvasClip = UiTest;

// A clip of one rectangle is kept by the canvas itself, a clip of several is the graphics object's: the two must leave
// the same pixels, whichever drawing comes first.
TEST_F(CanvasClip, OneRectangleCutsAsTheGraphicsObjectClips)
{
    constexpr Rect kArea{10, 10, 40, 30};
    constexpr Rect kKept{20, 15, 15, 12};
    constexpr Argb kSeeThroughMagenta = 0x80FF00FF;

    const std::unique_ptr<Canvas> picture = Canvas::Create({0, 0, 8, 8});
    ASSERT_TRUE(picture);
    // One blue quarter on red makes the picture uneven, so a shifted or wrongly scaled source
    // shows.
    picture->Fill({0, 0, 8, 8}, kRed);
    picture->Fill({0, 0, 4, 4}, kBlue);

    const auto paint = [&](Canvas::Clip clip) {
        const std::unique_ptr<Canvas> canvas = Canvas::Create(kArea);
        canvas->SetClip(std::move(clip));
        canvas->Fill({0, 0, 100, 100}, kSeeThroughMagenta);
        canvas->DrawImage(picture->AsImage(), {16, 12, 8, 8}, {0, 0, 8, 8});
        canvas->DrawImageAt(picture->AsImage(), {25, 22}, {0, 0, 8, 8}, kArea, 0.5f);
        canvas->DrawImage(picture->AsImage(), {30, 20, 16, 16}, {0, 0, 8, 8});
        canvas->DrawImage(picture->AsImage(), {12, 24, 10, 8}, {2, 0, 6, 8}, 0.5f);
        canvas->Fill({34, 10, 10, 10}, kGreen);
        const std::span<const Argb> pixels = canvas->Pixels();
        return std::vector<Argb>(pixels.begin(), pixels.end());
    };

    // Listing the rectangle twice covers the same area but makes it a clip of several.
    const std::vector<Argb> cut = paint(std::vector{kKept});
    EXPECT_EQ(cut, paint(std::vector{kKept, kKept}));

    size_t inked = 0;
    for (int y = kArea.y; y < kArea.EndY(); ++y)
    {
        for (int x = kArea.x; x < kArea.EndX(); ++x)
        {
            // The canvas starts at {10, 10}, so the offset comes off first: {20, 15} is at 5 * 40
            // + 10 = 210.
            const Argb pixel = cut[(y - kArea.y) * kArea.width + (x - kArea.x)];
            if (!kKept.Contains({x, y}))
            {
                ASSERT_EQ(pixel, 0u) << x << "," << y;
            }
            inked += pixel != 0;
        }
    }
    // The first fill covers the whole clip, so all 15 * 12 = 180 pixels must be inked.
    EXPECT_EQ(inked, static_cast<size_t>(kKept.width * kKept.height));
}

} // namespace
} // namespace qel::test
