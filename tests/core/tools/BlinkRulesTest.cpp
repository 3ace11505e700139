// The blink windows' rules: intervals, offsets, captions, frame order, zoom
// choices, the frame's hit test, overlays, tints, marks, manual steps and
// the animation settings.

#include "tools/BlinkRules.h"

#include "base/TSelRect.h"
#include "vcl/EOrvetica.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov {

namespace blink_rules_test {

TEST(BlinkRules, TwoImageIntervalsLevelsAndCaptions)
{
    EXPECT_EQ(kBlinkFirstInterval, 300);
    EXPECT_EQ(BlinkTrackInterval(kBlinkTrackDefault), 350);
    // The three positions lie on 650 - 30 * value, so moving the track to higher values blinks
    // faster.
    for (const auto& [value, ms] : {std::pair{0, 650}, std::pair{10, 350}, std::pair{20, 50}})
        EXPECT_EQ(BlinkTrackInterval(value), ms) << value;
    // Each item halves the levels: 256 for item 0, 32 for item 3, 8 for item 5.
    EXPECT_EQ(BlinkItemLevels(0), 256);
    EXPECT_EQ(BlinkItemLevels(3), 32);
    EXPECT_EQ(kBlinkLevelItems[3], "32");
    EXPECT_EQ(BlinkItemLevels(5), 8);
    EXPECT_EQ(BlinkOffsetCaption(3, 2), "dx=3  dy=2");
    EXPECT_EQ(BlinkOffsetCaption(0, -1), "dx=0  dy=-1");
    // Without an offset the plain title is shown instead of two zeros.
    EXPECT_EQ(BlinkOffsetCaption(0, 0), "Blink");
    EXPECT_EQ(Blink3Caption(), "Blink (3)");
}

TEST(BlinkRules, TheSecondImageSharesTheFirstsBottomRows)
{
    // B 10 rows taller with no offset: 10 rows higher on screen.
    EXPECT_EQ(BlinkSecondOffset(0, 0, 100, 110, 1.0).y, -10);
    EXPECT_EQ(BlinkSecondOffset(0, 0, 100, 110, 2.0).y, -20);
    // A positive dy moves the image up, while screen rows count downward, so 2 * 0.5 = 1 becomes
    // -1.
    const TPoint p = BlinkSecondOffset(3, 2, 100, 100, 0.5);
    EXPECT_EQ(p.x, 2); // 1.5 rounds to even
    EXPECT_EQ(p.y, -1);
    // Three images: no height correction.
    EXPECT_EQ(Blink3Offset(3, 2, 2.0).x, 6);
    EXPECT_EQ(Blink3Offset(3, 2, 2.0).y, -4);
    std::vector<int32_t> phases;
    // Starting from -1 makes the first step show image 0. After 2 it wraps to 0.
    for (int32_t phase = -1, k = 0; k < 4; ++k)
        phases.push_back(phase = NextBlink3Phase(phase));
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 0}));
}

TEST(BlinkRules, FrameSequencesAtShortAndLongIntervals)
{
    const auto frames = [](int32_t interval, int32_t count) {
        std::vector<int32_t> shown;
        // Imitates the timer: the tag goes up before each tick decides whether to paint. Six ticks
        // give five pictures at 300 ms and six at 400 ms.
        for (int32_t tag = BlinkStartTag(interval), k = 0; k < 6; ++k) {
            ++tag;
            if (BlinkTickPaints(tag)) shown.push_back(BlinkFrameIndex(tag, count));
        }
        return shown;
    };
    // Below 400 ms the first tick paints nothing, so frame 0 (shown at
    // opening) stays for two ticks; from 400 ms the first tick shows frame 1.
    EXPECT_EQ(frames(300, 3), (std::vector<int32_t>{1, 2, 0, 1, 2}));
    EXPECT_EQ(frames(400, 3), (std::vector<int32_t>{1, 2, 0, 1, 2, 0}));
    // "4": one frame back at the next tick.
    const int32_t tag = 5; // frame 1 of 3 shown
    // The next tick adds one before painting, so the tag for stepping back has to lie one below
    // that of the wanted frame.
    EXPECT_EQ(BlinkFrameIndex(BlinkStepBackTag(tag, 3) + 1, 3), 0);
    EXPECT_EQ(BlinkFrameIndex(0, 3), 0);
}

TEST(BlinkRules, FrequencyStepsStayWithinTheirRangeAndCheckOnlyAnExactPreset)
{
    struct TCase
    {
        int32_t Ms;
        bool Faster;
        int32_t Result;
        int32_t Preset;
    };
    // The ends hold: 100 gets no faster and 1250 no slower. In between a step is a factor of 1.25,
    // as in 800 * 1.25 = 1000 or 500 / 1.25 = 400. A preset of -1 means that no menu item has
    // exactly this interval, as with 125.
    const TCase cases[] = {
        {100, true, 100, 0},   {1250, false, 1250, -1}, {100, false, 125, -1},   {500, true, 400, -1},
        {800, false, 1000, 5}, {160, false, 200, 1},    {1000, false, 1250, -1},
    };
    for (const TCase& c : cases) {
        const int32_t ms = BlinkFreqStep(c.Ms, c.Faster);
        EXPECT_EQ(ms, c.Result) << c.Ms;
        EXPECT_EQ(BlinkFreqPresetIndex(ms), c.Preset) << c.Ms;
    }
    EXPECT_EQ(BlinkFreqPresetIndex(17), 9);
    // Seconds are turned into whole milliseconds, here 12.5 into 12.
    EXPECT_EQ(BlinkUserInterval(0.0125), 12);
    EXPECT_EQ(BlinkUserInterval(2), 2000);
}

TEST(BlinkRules, SmallImagesOpenEnlargedOnAFullScreen)
{
    // 1920 x 1080 screen, 36-pixel title bar.
    EXPECT_EQ(BlinkOpeningZoom(0, true, 600, 300, 1920, 1080, 36), 2);  // 300 %
    // Three times 900 is wider than the screen. Twice fits: 1800 + 20 is less than 1920, and 1000
    // + 36 less than 1080.
    EXPECT_EQ(BlinkOpeningZoom(0, true, 900, 500, 1920, 1080, 36), 1);  // 200 %
    EXPECT_EQ(BlinkOpeningZoom(0, true, 1000, 500, 1920, 1080, 36), 0); // 2 x 1000 + 20 is no less
    // A reduced zoom is enlarged for a small image just as 100 % is. An index that is already
    // enlarged, like 3 below, is kept, and without the full screen nothing is enlarged.
    EXPECT_EQ(BlinkOpeningZoom(-480, true, 100, 100, 1920, 1080, 36), 2);
    EXPECT_EQ(BlinkOpeningZoom(0, false, 100, 100, 1920, 1080, 36), 0);
    EXPECT_EQ(BlinkOpeningZoom(3, true, 100, 100, 1920, 1080, 36), 3);
    // The three reduced items: a third, a half and two thirds of 960.
    EXPECT_EQ(kBlinkZoomItems[0].ZoomIndex, -640);
    // A negative index is added to 960: 960 - 480 = 480 is a half, and 960 - 640 = 320 a third.
    EXPECT_EQ(kBlinkZoomItems[1].ZoomIndex, -480);
    EXPECT_EQ(kBlinkZoomItems[2].ZoomIndex, -320);
    EXPECT_EQ(kBlinkZoomItems[3].Caption, "&100 %");
    EXPECT_EQ(kBlinkZoomItems[10].ZoomIndex, 7);
}

TEST(BlinkRules, TheBorderlessFrameResizesAtCornersAndThreeEdges)
{
    constexpr int32_t w = 800;
    constexpr int32_t h = 600;
    struct TCase
    {
        int32_t X, Y;
        TBlinkHit Hit;
    };
    // Corners are squares of 10 pixels and edges strips of 6, so the right edge starts at 794 and
    // the bottom one at 594. Corners win where both apply, as at (3, 597). The middle of the top
    // edge stays client area.
    const TCase cases[] = {
        {0, 0, TBlinkHit::TopLeft},         {9, 9, TBlinkHit::TopLeft},      {10, 9, TBlinkHit::Client},
        {799, 0, TBlinkHit::TopRight},      {790, 9, TBlinkHit::TopRight},   {0, 599, TBlinkHit::BottomLeft},
        {799, 599, TBlinkHit::BottomRight}, {5, 300, TBlinkHit::Left},       {6, 300, TBlinkHit::Client},
        {400, 594, TBlinkHit::Bottom},      {400, 593, TBlinkHit::Client},   {794, 300, TBlinkHit::Right},
        {400, 0, TBlinkHit::Client},        {3, 597, TBlinkHit::BottomLeft},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BlinkHitTest(c.X, c.Y, w, h), c.Hit) << c.X << "," << c.Y;
}

TEST(BlinkRules, OverlaysTintsAndRegionKeys)
{
    EXPECT_EQ(BlinkFileNameOverlay(2, 5, "m31.fit"), "3 / 5   m31.fit");
    // For three images the count is left out.
    EXPECT_EQ(BlinkFileNameOverlay(2, 3, "m31.fit"), "3   m31.fit");
    EXPECT_EQ(BlinkOverlayColor(true), 0x702078u);
    EXPECT_EQ(BlinkOverlayColor(false), 0xD0C8D8u);
    const auto tints = [](int32_t count) {
        std::vector<int32_t> t;
        for (int32_t i = 0; i < count; ++i)
            t.push_back(BlinkTintChannel(i, count));
        return t;
    };
    EXPECT_EQ(tints(3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(tints(4), (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(tints(5), (std::vector<int32_t>{0, 1, 0, 1, 0}));
    // The last of six frames takes channel 2, where plain alternation would give 1.
    EXPECT_EQ(tints(6), (std::vector<int32_t>{0, 1, 0, 1, 0, 2}));

    // The order is X1, X2, Y1, Y2. Up adds 1 to both Y, Right adds 1 to both X, and Add grows each
    // side by 1: columns 10..20 become 11..21 and then 10..22. The second three keys undo this
    // exactly.
    TSelRect r{10, 20, 30, 40};
    EXPECT_TRUE(BlinkRegionKey(r, vcl::VK_UP));
    EXPECT_TRUE(BlinkRegionKey(r, vcl::VK_RIGHT));
    EXPECT_TRUE(BlinkRegionKey(r, vcl::VK_ADD));
    EXPECT_EQ(r.X1, 10);
    EXPECT_EQ(r.X2, 22);
    EXPECT_EQ(r.Y1, 30);
    EXPECT_EQ(r.Y2, 42);
    EXPECT_TRUE(BlinkRegionKey(r, vcl::VK_OEM_MINUS));
    EXPECT_TRUE(BlinkRegionKey(r, vcl::VK_LEFT));
    EXPECT_TRUE(BlinkRegionKey(r, vcl::VK_DOWN));
    EXPECT_EQ(r.X1, 10);
    EXPECT_EQ(r.Y1, 30);
    EXPECT_EQ(r.X2, 20);
    EXPECT_EQ(r.Y2, 40);
    // False tells the caller that the key was not used.
    EXPECT_FALSE(BlinkRegionKey(r, 'A'));
}

TEST(BlinkRules, MarkCrossesGrowWithZoomAndWindow)
{
    // 100 %, 600 rows: b = 5 + 2 - 2 = 5, d = 12.
    const std::vector<TBlinkStroke> s = BlinkMarkStrokes(100, 50, 100, 600);
    // Four bright strokes come first, then eight dark ones, two for each arm. With b = 5 and d =
    // 12 the first runs from 100 + 5 to 100 + 12.
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[0].X1, 105);
    EXPECT_EQ(s[0].X2, 112);
    EXPECT_EQ(s[0].Color, 0x30C030u);
    EXPECT_EQ(s[3].Y1, 45);
    EXPECT_EQ(s[3].Y2, 38);
    // The dark strokes beside them.
    EXPECT_EQ(s[4].Y1, 49);
    EXPECT_EQ(s[8].Y1, 51);
    EXPECT_EQ(s[6].X1, 99);
    EXPECT_EQ(s[11].X1, 101);
    EXPECT_EQ(s[11].Color, 0x085008u);
    // 400 %, 1080 rows: b = 20 + 4 - 2 = 22, d = 55.
    EXPECT_EQ(BlinkMarkStrokes(0, 0, 400, 1080)[0].X2, 55);
}

TEST(BlinkRules, ManualStepsFollowZoomAndModifiers)
{
    // At 25 % a click moves a screen pixel: 4 image pixels, 8 with Shift.
    EXPECT_DOUBLE_EQ(BlinkManualShift(1, 1.0, 25), 4.0);
    EXPECT_DOUBLE_EQ(BlinkManualShift(-1, 2.0, 25), -8.0);
    EXPECT_DOUBLE_EQ(BlinkManualShift(1, 0.5, 100), 0.5);
    // Just above half size a click is one image pixel again.
    EXPECT_DOUBLE_EQ(BlinkManualShift(1, 1.0, 51), 1.0);
    // The longer side counts, and at most 5000.
    EXPECT_EQ(BlinkManualSide(8000, 6000), 5000);
    EXPECT_EQ(BlinkManualSide(640, 480), 640);
    // The divisor is half the side, 640 / 2 = 320, so a click turns a larger image by a smaller
    // angle.
    EXPECT_DOUBLE_EQ(BlinkManualAngle(1, 1.0, 640), 1.0 / 320);
    EXPECT_DOUBLE_EQ(BlinkManualScale(-1, 0.25, 640), -1.1 / 320 * 0.25);
    // A one-pixel image divides by 1, not 0.
    EXPECT_DOUBLE_EQ(BlinkManualAngle(1, 1.0, 1), 1.0);
    EXPECT_DOUBLE_EQ(BlinkManualScale(1, 1.0, 1), 1.1);
}

TEST(BlinkRules, CompressionItemsGiveLevelsAndQuantisers)
{
    const int32_t levels[] = {8, 16, 32, 64, 128, 256};
    // Not a plain halving: 64 levels take 3 and 128 take 2, so the values cannot be computed by a
    // shift as the levels can.
    const int32_t quantisers[] = {16, 8, 4, 3, 2, 1};
    for (int32_t q = 0; q < 6; ++q) {
        EXPECT_EQ(AnimationLevels(q), levels[q]);
        EXPECT_EQ(AnimationQuantiser(q), quantisers[q]);
    }
    // The first values outside on each side. They raise an error instead of reading beyond the
    // table of six items.
    for (const int32_t q : {-1, 6}) {
        try {
            AnimationLevels(q);
            ADD_FAILURE() << q;
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Compression quality");
        }
    }
    // The text shown and the file pattern are separated by a bar, the form that VCL file dialogs
    // expect.
    EXPECT_EQ(AnimationFilter(TAnimationFormat::Gif), "Animated GIF  *.gif|*.gif");
    EXPECT_EQ(AnimationFilter(TAnimationFormat::Mpeg), "MPEG video  *.m1v;*.mpg|*.m1v;*.mpg");
    EXPECT_EQ(AnimationExtension(TAnimationFormat::Png), "png");
    EXPECT_EQ(AnimationExtension(TAnimationFormat::Mpeg), "m1v");
}

} // namespace blink_rules_test

} // namespace ov
