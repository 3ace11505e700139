/*
 * Checks the record of guiding errors and what is made from it: averages, text lines, the texts
 * for the guiding settings, and the two graphs. Samples go in through AddGuideHistory with a tick
 * count, and the averages, the text export and the drawing read them back from the same record.
 * The graphs are drawn into a TImg32 in memory and checked pixel by pixel against positions worked
 * out by hand, while their labels go to a recorder instead of a font renderer. The tests that use
 * GlobalOptions reset it first, because it is shared by the whole process.
 */
#include "devices/GuideHistory.h"
#include "devices/GuideGraphs.h"
#include "devices/GuideTexts.h"

#include "base/options/TGuideOptions.h"
#include "base/options/TOVOptions.h"
#include "base/options/TPlateSolveOptions.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov::test::guide_history {

// The labels a graph writes, in order.
class TRecordingGraphText : public IGuideGraphText
{
public:
    struct TLabel
    {
        int32_t X, Y;
        std::string Text;
        uint32_t Color;
    };
    void TextOut(int32_t x, int32_t y, std::string_view text, uint32_t color) override
    {
        // The view is copied into a string, since the caller's text need not outlive this call.
        Labels.push_back({x, y, std::string(text), color});
    }
    const TLabel* Find(const std::string& text) const
    {
        // The first label with exactly this text wins. The pointer goes into Labels, so a later
        // drawing with this recorder or a clear makes it invalid.
        for (const TLabel& label : Labels)
            if (label.Text == text) return &label;
        return nullptr;
    }
    std::vector<TLabel> Labels;
};

// The pixel at screen position (X, Y), y downward.
uint32_t ScreenPixel(const TImg32& surface, int32_t x, int32_t y)
{
    // GetPixel counts rows from the bottom, so y is turned over: with a height of 300, y = 0 reads
    // row 299. The mask drops the top byte and leaves the three colour bytes.
    return surface.GetPixel(x, surface.Height - 1 - y) & 0xFFFFFFu;
}

TEST(GuideHistoryRecord, KeepsTheNewest10000AndTimesSinceTheStart)
{
    auto history = std::make_unique<TGuideHistory>();
    // The start may be a negative tick count. The sample at 1500 is then (1500 + 500) / 1000 = 2
    // seconds old.
    InitGuideHistory(*history, -500);
    AddGuideHistory(*history, -7.0, -2.0, 1500);
    EXPECT_EQ(history->Count, 1);
    EXPECT_FLOAT_EQ(history->Time[0], 2.0f);
    // With the sample above, 10001 are added in all. The oldest, RA -7, falls out, the rest move
    // up, and index 0 stays the oldest.
    for (int32_t i = 1; i <= TGuideHistory::MaxSamples; ++i)
        AddGuideHistory(*history, i, -i, 1500 + i);
    EXPECT_EQ(history->Count, TGuideHistory::MaxSamples);
    EXPECT_FLOAT_EQ(history->RA[0], 1.0f) << "the first sample went";
    EXPECT_FLOAT_EQ(history->RA[TGuideHistory::MaxSamples - 1], 10000.0f);
    // Across the wrap of the tick count.
    InitGuideHistory(*history, 2147483000);
    // As a signed 32-bit number the tick is far below the start, but their difference modulo 2^32
    // is 2296 ms, hence 2.296 s.
    AddGuideHistory(*history, 0.5, 0.25, -2147483000 + 1000);
    EXPECT_NEAR(history->Time[0], 2.296, 1e-3);

    double ra = 0.0, dec = 0.0;
    InitGuideHistory(*history, 0);
    // An empty record gives 0 and not a division by zero.
    GuideHistoryAverages(*history, ra, dec);
    EXPECT_EQ(ra, 0.0);
    AddGuideHistory(*history, -1.0, 0.5, 1000);
    AddGuideHistory(*history, 3.0, -1.5, 2250);
    GuideHistoryAverages(*history, ra, dec);
    // The averages are of the magnitudes: (1 + 3) / 2 = 2 and (0.5 + 1.5) / 2 = 1. A signed mean
    // would give 1 and -0.5.
    EXPECT_DOUBLE_EQ(ra, 2.0);
    EXPECT_DOUBLE_EQ(dec, 1.0);
    const std::vector<std::string> lines = GuideHistoryToText(*history);
    // A heading and two blank lines come first, then the samples from the oldest on, padded so
    // that positive and negative numbers line up.
    EXPECT_EQ(lines, (std::vector<std::string>{"RA, DEC, TIME.  [pixels, pixels, seconds]", "", "",
                                               "-1.00  0.50    1.00", " 3.00 -1.50    2.25"}));
    // Resetting the scale also empties the record.
    ResetGuideGraphScale(*history);
    EXPECT_EQ(history->Count, 0);
}

TEST(GuideHistoryRecord, ScaleSteps)
{
    struct TStepCase
    {
        double From;
        int32_t Direction;
        double To;
    };
    // A step adds or takes 0.05 and the result stays within 0.1 to 5. The last row tells this from
    // a step of 5 percent: 0.12 - 0.05 = 0.07 is raised to 0.1, while 0.12 x 0.95 would give
    // 0.114.
    for (const TStepCase& c : std::vector<TStepCase>{{1.0, 1, 1.05},
                                                     {4.99, 1, 5.0},
                                                     {5.0, 1, 5.0},
                                                     {1.0, -1, 0.95},
                                                     {0.1, -1, 0.1},
                                                     {0.12, -1, 0.1}}) {
        EXPECT_NEAR(StepGraphScale(c.From, c.Direction), c.To, 1e-12) << c.From << " " << c.Direction;
    }
}

TEST(GuideTextsFormats, Table)
{
    // Zero carries a plus sign too, so the text keeps its width.
    EXPECT_EQ(FormatSignedError(0.0), "+0.00");
    EXPECT_EQ(FormatSignedError(-0.5), "-0.50");
    EXPECT_EQ(FormatSignedError(1.234), "+1.23");
    // The text has room for two digits, so 200 percent is cut to 99 and 5 percent gets a leading
    // zero.
    EXPECT_EQ(FormatPercentSigned(2.0), "+99");
    EXPECT_EQ(FormatPercentSigned(0.05), "+05");
    EXPECT_EQ(FormatPercentSigned(-0.5), "-50");
    // The rounding step grows with the value: 0.02 at 1.013, 0.05 at 3.333 and 0.1 at 4.26.
    EXPECT_NEAR(RoundByMagnitude(3.333), 3.35, 1e-12);
    EXPECT_NEAR(RoundByMagnitude(0.1234), 0.12, 1e-12);
    EXPECT_NEAR(RoundByMagnitude(4.26), 4.3, 1e-12);
    EXPECT_NEAR(RoundByMagnitude(1.013), 1.02, 1e-12);
    // The dots repeat every four counts as 2, 3, 2, 1. So 7 acts like 3, and -3 wraps to 1 instead
    // of indexing below the start.
    EXPECT_EQ(ProgressDots(0), "..");
    EXPECT_EQ(ProgressDots(1), "...");
    EXPECT_EQ(ProgressDots(2), "..");
    EXPECT_EQ(ProgressDots(7), ".");
    EXPECT_EQ(ProgressDots(-3), "...");
    TPlateSolveOptions plate;
    plate.FieldX = 15.0;
    plate.ErrorPercX = 2;
    plate.FlippedMode = 0;
    EXPECT_EQ(PlateSolveFieldText(plate), "( 15.0 +- 2% )");
    plate.FlippedMode = 1;
    EXPECT_EQ(PlateSolveFieldText(plate), "( 15.0 +- 2%Flip )");
}

// The centring page and the plate-solve settings dialog show the program's
// own options, rounded to one decimal.
TEST(GuideTextsFormats, CalibrationAgeTextReadsTheProgramOptions)
{
    ResetGlobalOptions();
    GlobalOptions.PlateSolve.FieldX = 42.26;
    GlobalOptions.PlateSolve.ErrorPercX = 10;
    GlobalOptions.PlateSolve.FlippedMode = 0;
    EXPECT_EQ(CalibrationAgeText(), "( 42.3 +- 10% )");
    GlobalOptions.PlateSolve.FlippedMode = 1;
    EXPECT_EQ(CalibrationAgeText(), "( 42.3 +- 10%Flip )");
    GlobalOptions.PlateSolve.FlippedMode = 2;
    // Only mode 1 adds "Flip"; mode 2 reads like mode 0.
    EXPECT_EQ(CalibrationAgeText(), "( 42.3 +- 10% )");
    ResetGlobalOptions();
}

TEST(GuideTextsFormats, SettingsSummaryAndCalibrations)
{
    TGuideOptions o;
    o.DontGuideMAX = 6.5;
    // The pause is held in seconds and shown in milliseconds, so 0.1 becomes 100 ms.
    o.PauseAfterPulse = 0.1;
    o.DualAxis = true;
    o.BadSeeing = false;
    o.MaxPulseMilliSec = 1500;
    o.DontGuideRAMin = 0.3;
    o.CorrectionRAIndex = 2;
    o.CorrectionPercRA = 90.0;
    o.InvertPierSideRA = true;
    o.DontGuideDEMin = 0.35;
    o.CorrectionPercDE = 80.4;
    o.BackLastAdaptive = false;
    o.BacklashTime = 0.4;
    o.EnableDecSouth = false;
    o.EnableDecNorth = true;
    o.CalibrateOnlyRA = true;
    o.RA1 = 4.5;
    o.DE1 = 12.3456;
    o.InvY1 = true;
    o.InvX2 = true;
    o.Angle1 = 91.5;
    o.RA2 = 3.25;
    o.DE2 = 2.0;
    o.Angle2 = 7.0;
    // The settings list shows this declination without its sign, as Dec42, and the calibration
    // line with it, as Dec-42.
    o.CalibrationDeclination = -41.6;
    o.CalibrationSideOfPierIndex = 2;
    // The old line must be gone afterwards: GuideSettingsText replaces the content of the list and
    // does not append to it.
    std::vector<std::string> lines = {"old"};
    GuideSettingsText(o, lines);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Star lost =  6.5  pixels", "Pause after pulse = 100  ms", "Dual axis guide",
                  "Maximum pulse = 1500  ms", "", "RA don't guide < 0.30  pixels",
                  "RA correction = 90% + Cos(dec)", "RA invert by side of pier",
                  "DE don't guide < 0.35  pixels", "DE correction = 80%", "DE backlash = 0.4 s",
                  "South disabled   ", "", "CALIBRATION (only in RA)", "", "RA = 4.5  pixel/sec  @  Dec42",
                  "DE = 12.35  pixel/sec (inverted)", "Angle = 92\u00B0", "Side of pier = West"}));
    // The inversion flags appear as a minus sign here: InvY1 turns the DE rate of calibration 1,
    // InvX2 the RA rate of calibration 2. Angles are padded to three digits.
    EXPECT_EQ(CalibrationText(o, 1), "4.50  -12.35  092\u00B0 @ W Dec-42");
    EXPECT_EQ(CalibrationText(o, 2), "-3.25  2.00  007\u00B0 @ W Dec-42");
    // This text leaves the sign out, although InvX2 is set.
    EXPECT_EQ(CalibrationRAText(o, 2), "CAL RA = 3.25  007\u00B0");
    o.CorrectionRAIndex = 0;
    o.InvertPierSideRA = false;
    // With neither the declination nor the side of pier used for the correction, both are left out
    // of the line.
    EXPECT_EQ(CalibrationText(o, 1), "4.50  -12.35  092\u00B0");
}

TEST(GuideGraphDrawing, ScatterMarkersFallOnTheirPixels)
{
    auto history = std::make_unique<TGuideHistory>();
    InitGuideHistory(*history, 0);
    TImg32 surface(false);
    surface.SetSize(400, 300);
    // h = 300: e = 300 / 1.8 / (420 / 240) = 95.24; k = 23.81 a unit.
    EXPECT_EQ(GuideScatterOffset(1.0, 400, 300, 1.0), 96);
    // Offsets fall on a grid of 4 pixels: -0.5 x 23.81 = -11.9 rounds to -12, times 4 is -48. In
    // the same way 1.0 gives 24 x 4 = 96, not 95.
    EXPECT_EQ(GuideScatterOffset(-0.5, 400, 300, 1.0), -48);
    // A last argument of 2 halves the distance: 0.1 x 23.81 / 2 = 1.19 rounds to 1, times 4 is 4.
    EXPECT_EQ(GuideScatterOffset(0.1, 400, 300, 2.0), 4);
    AddGuideHistory(*history, 1.0, -0.5, 100);
    // 0.04 x 23.81 = 0.95 rounds to 1, so this sample is drawn 4 pixels from the centre on both
    // axes.
    AddGuideHistory(*history, 0.04, 0.04, 200);
    TRecordingGraphText text;
    DrawGuideErrors(*history, surface, 0.5, 0.5, &text);
    // The older sample at (200 + 96, 150 - 48): a grey 3 x 3 block around it.
    const uint32_t grey = ScreenPixel(surface, 296, 102);
    // Equal bytes mean a grey, so the test need not fix its exact shade.
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_GE(grey & 0xFF, 148u);
    EXPECT_EQ(ScreenPixel(surface, 295, 101), grey);
    EXPECT_EQ(ScreenPixel(surface, 297, 103), grey);
    // Two pixels from the centre is already outside the block.
    EXPECT_NE(ScreenPixel(surface, 298, 102), grey);
    // The newest, within the tolerances, highlighted in orange at (200 + 4, 150 + 4).
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{203, 153}, {204, 154}, {205, 155}}) {
        const uint32_t pixel = ScreenPixel(surface, x, y);
        // Red is the lowest byte and blue the highest, so orange has a full low byte and a weak
        // high one.
        EXPECT_EQ(pixel & 0xFF, 0xFFu);
        EXPECT_LT(pixel >> 16, 0x80u);
    }
    // Tolerance rectangle 0.5 units = 48 pixels; unit squares at 96.
    EXPECT_EQ(ScreenPixel(surface, 200 + 48, 150 + 20), 0xB04848u);
    EXPECT_EQ(ScreenPixel(surface, 200 + 96, 150 + 60), 0x505050u);
    // Frame: light left and top, white right and bottom.
    EXPECT_EQ(ScreenPixel(surface, 0, 150), 0xD0D0D0u);
    EXPECT_EQ(ScreenPixel(surface, 200, 0), 0xD0D0D0u);
    EXPECT_EQ(ScreenPixel(surface, 399, 150), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(surface, 200, 299), 0xFFFFFFu);
    // (1.0 + 0.04) / 2 = 0.52. The assertion stops the test here, because the next line follows
    // the pointer.
    ASSERT_NE(text.Find("Avg RA = 0.52"), nullptr);
    EXPECT_EQ(text.Find("Avg RA = 0.52")->Y, 300 - 36);
    ASSERT_NE(text.Find("0.50"), nullptr);
    EXPECT_EQ(text.Find("0.50")->X, 200 + 48 + 2);

    // Outside the tolerance the newest turns blue.
    AddGuideHistory(*history, 0.0, 0.75, 300);
    // 0.75 x 23.81 = 17.86 rounds to 18, so the marker lies 72 pixels below the centre, past the
    // tolerance of 48. Without a text target the graph is drawn with no labels.
    DrawGuideErrors(*history, surface, 0.5, 0.5, nullptr);
    const uint32_t outside = ScreenPixel(surface, 200, 150 + 72);
    EXPECT_EQ(outside >> 16, 0xFFu);
    EXPECT_LT(outside & 0xFF, 0x80u);
}

TEST(GuideGraphDrawing, TimeGraphBarsAndScale)
{
    auto history = std::make_unique<TGuideHistory>();
    InitGuideHistory(*history, 0);
    // The largest error that still fits: a bar for a bigger one is cut at 2 pixels of error.
    history->Scale = 2.0;
    // Oldest first: 3 px (drawn as 2), -0.5 px, then the newest 0.25 px.
    AddGuideHistory(*history, 3.0, 0.0, 0);
    AddGuideHistory(*history, -0.5, 0.0, 0);
    AddGuideHistory(*history, 0.25, 0.0, 0);
    TImg32 surface(false);
    surface.SetSize(100, 300);
    TRecordingGraphText text;
    // This one call draws the level lines, the tolerance lines, the labels and the bars. The
    // fourth argument chooses RA (true) or Dec (false).
    DrawGuideScale(*history, surface, 1.5, true, 1, &text);
    // mid 150, d = 300 / 1.5 / 2 / 2 = 50; zoom 1: the newest at x = 24.
    const int32_t mid = 150;
    // Newest 0.25 -> 12.5 -> 12 pixels up, brightened.
    EXPECT_EQ(ScreenPixel(surface, 24, mid - 12), 0xC0B080u);
    // The pixel just past the end of the bar stays black, which fixes its length exactly.
    EXPECT_EQ(ScreenPixel(surface, 24, mid - 13), 0u);
    // -0.5 -> 25 pixels down.
    EXPECT_EQ(ScreenPixel(surface, 25, mid + 25), 0xA08060u);
    EXPECT_EQ(ScreenPixel(surface, 25, mid + 26), 0u);
    // 3 -> 2 -> 100 pixels up.
    EXPECT_EQ(ScreenPixel(surface, 26, mid - 100), 0xA08060u);
    EXPECT_EQ(ScreenPixel(surface, 26, mid - 101), 0u);
    EXPECT_EQ(ScreenPixel(surface, 27, mid - 10), 0u) << "no more samples";
    // Levels: b = trunc(303 / 3 / 2) = 50; tolerance lines at round(75) = 75.
    EXPECT_EQ(ScreenPixel(surface, 60, mid + 50), 0x404040u);
    EXPECT_EQ(ScreenPixel(surface, 60, mid - 75), 0x903434u);
    ASSERT_NE(text.Find("RA"), nullptr);
    ASSERT_NE(text.Find(".50"), nullptr);
    // The tolerance of 1.5 lies 1.5 x 50 = 75 pixels from the middle, and its label starts 7
    // pixels higher.
    EXPECT_EQ(text.Find(".50")->Y, mid - 75 - 7);
    EXPECT_EQ(text.Find("+1")->Y, mid - 50 - 7);

    // Zoom 3: each bar three pixels wide, the last pass darker.
    DrawGuideTimeGraph(*history, surface, false, 3);
    // Blanking the surface keeps bars of the drawing before from passing for new ones.
    surface.Fill(0);
    // The newest Dec sample is changed in the record itself: 0.5 x 50 = 25 pixels, so the probes
    // at 20 lie inside the bar.
    history->Dec[2] = 0.5;
    DrawGuideTimeGraph(*history, surface, false, 3);
    EXPECT_EQ(ScreenPixel(surface, 24, mid - 20), 0x80B0C0u);
    EXPECT_EQ(ScreenPixel(surface, 25, mid - 20), 0x80B0C0u);
    EXPECT_EQ(ScreenPixel(surface, 26, mid - 20), 0x6898A8u);
    // Scrolled back by one: the labels go, the margin narrows.
    history->ScrollBack = 1;
    history->Dec[1] = -0.5;
    // Labels of the earlier drawing must go first, or the check for none would fail.
    text.Labels.clear();
    DrawGuideScale(*history, surface, 1.5, false, 1, &text);
    EXPECT_TRUE(text.Labels.empty());
    EXPECT_EQ(ScreenPixel(surface, 23, mid + 25), 0x80B0C0u) << "-0.5 is now the newest shown";
}

} // namespace ov::test::guide_history
