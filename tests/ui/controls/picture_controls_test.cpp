/*
 * Tests pictures, buttons, check boxes and progress bars by what they paint. The tests build
 * controls from descriptions, drive them with mouse messages, ticks or direct calls, and then read
 * single pixels, the extent of the ink and the events raised. `Image`, `Button` and `Progress` are
 * one fixture under three names, which only groups the tests. With four.png a button is red at
 * rest, green under the mouse, blue while pressed, and yellow in state 3.
 */
#include "foundation/codec/hex.h"
#include "ui/controls/blend_button_ctrl.h"
#include "ui/controls/check_ctrl.h"
#include "ui/controls/qel_main_progress_ctrl.h"
#include "ui/controls/qel_progress_ctrl.h"
#include "ui/core/picture.h"
#include "ui/core/resource_manager.h"
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Image = UiTest;
using Button = UiTest;
using Progress = UiTest;

TEST_F(Image, StretchesItsMiddleWithoutSeams)
{
    CControl& image =
        Build(Describe(L"image", L"file=quarters.png fixed_left=8 fixed_right=8 fixed_top=8 fixed_bottom=8"));
    EXPECT_EQ(image.GetRect(), (Rect{0, 0, 20, 20}));

    for (const Size size : {Size{60, 40}, Size{37, 23}, Size{300, 200}})
    {
        image.MoveTo(Rect::At({}, size));
        EXPECT_EQ(Ink(), image.GetRect());
        EXPECT_EQ(Pixel({7, 7}), kRed);
        // The first pixel of the fixed bottom right corner: at 60 by 40 that is {52, 32}.
        EXPECT_EQ(Pixel({size.width - 8, size.height - 8}), kYellow);
        // The first stretched pixel beside the red corner. Blending with anything but its red
        // neighbours would darken it, which is how a seam would show.
        EXPECT_GT(Red(Pixel({8, 8})), 240);
    }
}

TEST_F(Image, BorrowsOnlyFromAnImage)
{
    Build(Describe(L"image", L"image_ref=no_image"));
    Build(Describe(L"check", L"image_ref=no_image"));
    EXPECT_EQ(Ink(), Rect{});

    Build(Describe(L"progress", L"progress_bar_ref=no_image width=102 height=10 bg_color=0 border_color=0"));
    // The bar paints its fill even without a picture, inside an edge of 1 on each side: 10 - 2 = 8
    // high.
    EXPECT_EQ(Ink(), (Rect{1, 1, 50, 8}));
}

TEST_F(Image, PlaysAGifApartFromOthersThatShareIt)
{
    auto& playing = Build<CAniImageCtrl>(Describe(L"aniimage", L"image_ref=blink.gif play=true"));
    Build(Describe(L"aniimage", L"image_ref=blink.gif left=30"));
    EXPECT_THAT(playing.FrameTimes(), ElementsAre(200ms, 100ms, 300ms));

    ASSERT_TRUE(WaitUntil([&] { return Pixel({5, 5}) == kBlue; }));
    // Paints the second image anew as well; otherwise its red pixel could merely be left over from
    // before.
    pane_->Invalidate();
    EXPECT_EQ(Pixel({35, 5}), kRed);
}

TEST_F(Image, PlaysNoRangeThatIsNotThere)
{
    auto& strip = Build<CAniImageCtrl>(Describe(L"aniimage", L"file=four.png frame=10:10:0:0:99"));
    EXPECT_EQ(strip.GetRect(), (Rect{0, 0, 20, 20}));
    for (const FrameRange range : {FrameRange{1, 9}, FrameRange{-5, 1}, FrameRange{1, 0}, FrameRange{2, 3}})
    {
        // The same control takes one bad range after another, and `Tick` must find nothing to
        // animate after any of them.
        strip.Play(range, CAniImageCtrl::Playback::Repeat);
        EXPECT_FALSE(Tick());
    }
    EXPECT_EQ(Pixel({5, 5}), kBlue);
}

// Takes the size from the stream and reads it all in one go. STATFLAG_NONAME leaves out the name,
// which the caller would have to free.
Bytes ReadSkinFile(std::wstring_view name)
{
    const ComPtr<IStream> stream = CRSCManager::GetInstance().OpenFile(name);
    STATSTG status{};
    stream->Stat(&status, STATFLAG_NONAME);
    Bytes bytes(static_cast<size_t>(status.cbSize.QuadPart));
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    return bytes;
}

/// Two by two blue pixels, 24 bits each, in rows of 8 bytes.
Bytes MakeBmp()
{
    Bytes bmp;
    Append(bmp, AsBytes("BM"));
    // The file's size, a reserved 0, where the pixels start, the size of the info header, width
    // and height. The headers take 14 + 40 = 54 bytes, and two rows of 8 make it 70.
    for (const uint32_t field : {70u, 0u, 54u, 40u, 2u, 2u})
        AppendLittleEndian(bmp, field);
    AppendLittleEndian(bmp, uint16_t{1});
    AppendLittleEndian(bmp, uint16_t{24});
    // Fills the remaining header fields with zeros, which stand for no compression and defaults.
    bmp.resize(54);
    for (int row = 0; row < 2; ++row)
        Append(bmp, std::to_array<uint8_t>({0xFF, 0, 0, 0xFF, 0, 0, 0, 0}));
    return bmp;
}

/// Eight by eight grey pixels.
Bytes MakeJpeg()
{
    return DecodeHex(
               L"ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123251d2"
               L"83a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffc0000b080008000801011"
               L"100ffc40014000100000000000000000000000000000006ffc40014100100000000000000000000000000000000ffda0008"
               L"010100003f0048ffd9")
        .value();
}

// Works on a copy, so one intact file can serve for several kinds of damage. A place past the end
// throws.
Bytes Changed(Bytes bytes, size_t place, uint8_t value)
{
    bytes.at(place) = value;
    return bytes;
}

// The decoder reads far past the end of a file whose headers are damaged so, or crashes.
TEST_F(Image, RefusesAFileWhoseHeadersPointPastItsEnd)
{
    // A PNG's signature of 8 bytes and its first chunk of 4 + 4 + 13 + 4 = 25 put the second chunk
    // at 33, beginning with the high byte of its length.
    constexpr size_t kSecondChunk = 33;
    constexpr size_t kPixelsOffset = 10;
    constexpr size_t kHeight = 22;
    constexpr size_t kFirstSegmentLength = 4;
    const Bytes png = ReadSkinFile(L"quarters.png");
    const Bytes bmp = MakeBmp();
    const Bytes jpeg = MakeJpeg();

    const std::pair<const char*, Bytes> damaged[] = {
        {"a chunk longer than the file", Changed(png, kSecondChunk, 0x7F)},
        {"a cut file", Bytes(png.begin(), png.end() - 12)},
        {"a chunk that fails its CRC", Changed(png, kSecondChunk + 8, png[kSecondChunk + 8] ^ 1)},
        {"pixels behind the end", Changed(bmp, kPixelsOffset + 2, 0xFF)},
        {"more rows than there are", Changed(bmp, kHeight, 3)},
        {"pixels inside the header", Changed(bmp, kPixelsOffset, 20)},
        {"a segment longer than the file", Changed(jpeg, kFirstSegmentLength, 0xFF)},
        {"a segment that runs into the end", Changed(jpeg, kFirstSegmentLength + 1, 0xFF)},
        {"no end marker", Bytes(jpeg.begin(), jpeg.end() - 2)},
    };
    for (const auto& [fault, bytes] : damaged)
        EXPECT_FALSE(Picture(bytes)) << fault;

    // The intact files must still open, or the refusals above would prove nothing.
    EXPECT_EQ(Picture(png).Extent(), (Size{20, 20}));
    EXPECT_EQ(Picture(bmp).Pixel({1, 1}), kBlue);
    EXPECT_EQ(Picture(jpeg).Extent(), (Size{8, 8}));
}

TEST_F(Button, ShowsItsStateAndClicksOnlyWhenPressedAndReleased)
{
    Build(Describe(L"button", L"name=b file=four.png"));
    Mouse(WM_MOUSEMOVE, {5, 5});
    // A release without a press before it: the button only stays hovered.
    Mouse(WM_LBUTTONUP, {5, 5});
    EXPECT_EQ(Pixel({5, 5}), kGreen);
    Mouse(WM_LBUTTONDOWN, {5, 5});
    EXPECT_EQ(Pixel({5, 5}), kBlue);
    // Pressed inside but released outside, so there is no click, and the button returns to rest.
    Mouse(WM_MOUSEMOVE, {50, 5});
    Mouse(WM_LBUTTONUP, {50, 5});
    EXPECT_EQ(Pixel({5, 5}), kRed);
    EXPECT_THAT(pane_->TakeEvents(), IsEmpty());

    Click({5, 5});
    EXPECT_THAT(pane_->TakeEvents(), ElementsAre(RaisedEvent{ControlEvent::Click, L"b"}));
}

TEST_F(Button, IgnoresTheMouseWhenDisabledOrTransparent)
{
    Build(Describe(L"button", L"file=four.png disabled=true disabled_state=3"));
    Build(Describe(L"button", L"name=round file=button.png top=50 hit_transparent_check=true"));
    // The first point hits the disabled button, the second a corner of the round one that is
    // see-through, the third its inside. Only the third may click.
    for (const Point at : {Point{5, 5}, Point{0, 50}, Point{10, 60}})
        Click(at);

    EXPECT_EQ(Pixel({5, 5}), kYellow);
    EXPECT_THAT(pane_->TakeEvents(), ElementsAre(RaisedEvent{ControlEvent::Click, L"round"}));
}

TEST_F(Button, BlendsInFourSteps)
{
    Build<CBlendButtonCtrl>(Describe(L"blendbutton", L"file=four.png")).SetState(ButtonState::Hover);
    // Quarters of 255, rounded. `SetState` already shows the first, and the tick after the last
    // still returns true; only the next one finds nothing to do.
    for (const int green : {64, 128, 191, 255})
    {
        EXPECT_NEAR(Green(Pixel({5, 5})), green, 2);
        EXPECT_TRUE(Tick());
    }
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Pixel({5, 5}), kGreen);
}

TEST_F(Button, CheckBoxTogglesUnlessDisabled)
{
    const auto& box = Build<CCheckCtrl>(Describe(L"check", L"name=c file=seven.png width=60 height=14"));
    Build(Describe(L"check", L"file=seven.png top=50 disabled=true"));

    Click({5, 5});
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(Pixel({5, 5}), 0xFF000050);
    // Cut to the first box's rows, since the second box at 50 has ink too.
    EXPECT_EQ(Ink().Intersect({0, 0, 300, 14}), box.GetRect()) << "the focus frame";
    Click({5, 5});
    // This one lands on the disabled box, which must neither change nor add a third event.
    Click({5, 55});
    EXPECT_EQ(Pixel({5, 5}), 0xFF000010);
    EXPECT_EQ(Pixel({5, 55}), 0xFF000070);
    EXPECT_THAT(pane_->TakeEvents(), ElementsAre(RaisedEvent{ControlEvent::StateChanged, L"c", 1},
                                                 RaisedEvent{ControlEvent::StateChanged, L"c", 0}));
}

TEST_F(Progress, SmallBarNeverPassesItsTarget)
{
    auto& bar = Build<CQelProgressCtrl>(
        Describe(L"qelprogress", L"image_ref=track progress_bar_ref=bar use_animation=true fixed_left=4 fixed_right=4 "
                                 L"right=relative:107:this.left_anchor"));
    // Notes what shows right after `SetPos`, then after each tick that still moved the bar.
    const auto run_to = [&](uint32_t percent) {
        bar.SetPos(percent);
        std::vector<uint32_t> shown{bar.ShownPos()};
        while (Tick())
            shown.push_back(bar.ShownPos());
        return shown;
    };

    // Each step covers half of what is left, without fractions: 0 + 20, 20 + 10, 30 + 5, 35 + 2.
    // The last 3 are taken at once, as is the single step to 41.
    EXPECT_THAT(run_to(40), ElementsAre(20, 30, 35, 37, 40));
    EXPECT_EQ(Ink([](Argb pixel) { return Blue(pixel) > 200; }).EndX(), 47);
    EXPECT_THAT(run_to(41), ElementsAre(41));
    EXPECT_THAT(run_to(150), testing::Each(testing::Le(100u)));
    EXPECT_THAT(run_to(30), ElementsAre(30));

    // The first step from 30 towards 90 already shows 60. The new target lies below that, and
    // downwards the bar jumps without steps.
    bar.SetPos(90);
    EXPECT_THAT(run_to(50), ElementsAre(50));
}

TEST_F(Progress, MainBarShowsItsValueOrAMarqueeAndPaintsOnlyItsLine)
{
    auto& line = Build<CQelMainProgressCtrl>(
        Describe(L"qelmainprogress", L"top=100 height=3",
                 {Describe(L"image", L"name=progress_bar file=line.png visible=false"),
                  Describe(L"image", L"name=progress_slide file=sheen.png visible=false")}));
    line.PlaceLine(line.GetRect());
    // Starts from an empty buffer, so that the last check can tell whether anything outside the
    // line was painted.
    Engine().BackBuffer()->Clear(0);

    line.SetPos(1500);
    EXPECT_EQ(line.GetPos(), 1000u);
    line.SetPos(500);
    // 500 of 1000 is half of the line's 300.
    EXPECT_EQ(Ink([](Argb pixel) { return pixel == kAccent; }), (Rect{0, 100, 150, 3}));
    EXPECT_TRUE(WaitUntil([&] { return Pixel({140, 101}) != kAccent; })) << "the sheen";

    line.StartMarquee();
    const auto bright = [](Argb pixel) { return Blue(pixel) > 200; };
    // Waits until the marquee's whole width of 80 has come in from the left edge.
    ASSERT_TRUE(WaitUntil([&] { return Ink(bright).x > 0 && Ink(bright).width == 80; }));
    // Setting a value ends the marquee, and at 0 nothing bright may remain.
    line.SetPos(0);
    EXPECT_EQ(Ink(bright), Rect{});
    EXPECT_EQ(Ink([](Argb pixel) { return pixel != 0; }), line.GetRect());
}

} // namespace
} // namespace qel::test
