#include "devicewindows/FocusMeasures.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"

#include "core/astrometry/SyntheticStars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace ov {
namespace focus_measures_test {

// A 64 x 64 frame of one star on a noisy sky, as the focus window sees it.
void StarFrame(TAImage& image, double sigma, double flux = 2e5)
{
    test::MakeField(image, 64, 64, {{32.3, 31.6, flux, sigma}}, test::NoisySky(300.0, 4.0, 11));
}

// An empty frame of W x H at Level.
void FlatFrame(TAImage& image, int32_t w, int32_t h, float level)
{
    image.Resize(w, h, false);
    image.Main->Fill(level);
    image.FloatData = true;
}

// Each star method scores a sharper star higher, and its widths grow with
// the star.
TEST(FocusMeasure, EveryStarMethodPrefersTheSharperStar)
{
    const double sigmas[] = {0.9, 1.4, 2.2, 3.4};
    for (int32_t method = 0; method <= 4; ++method) {
        int32_t lastValue = 1 << 30;
        int32_t lastWidth = 0;
        for (const double sigma : sigmas) {
            TAImage image;
            StarFrame(image, sigma);
            const TFocusMeasure measure = FocusMeasure(image, method, 0.0);
            EXPECT_LT(measure.Value, lastValue) << "method " << method << " sigma " << sigma;
            EXPECT_GT(measure.X, lastWidth) << "method " << method << " sigma " << sigma;
            EXPECT_GE(measure.Value, 0);
            if (method < 4) {
                EXPECT_LE(measure.Value, 1000);
            }
            lastValue = measure.Value;
            lastWidth = measure.X;
        }
    }
}

// The widths at half height come in tenths of a pixel: a Gaussian of sigma
// 1.5 sampled over its pixels is about 3.6 pixels wide at half height; a
// star wider than 9.9 pixels reads 99.
TEST(FocusMeasure, WidthsAreTenthsOfAPixelUpTo99)
{
    const double expected = 10.0 * 2.3548 * std::sqrt(1.5 * 1.5 + 1.0 / 12.0);
    for (const int32_t method : {0, 3, 4}) {
        TAImage image;
        test::MakeField(image, 64, 64, {{32.0, 32.0, 1e6, 1.5}}, test::QuietSky(300.0));
        const TFocusMeasure sharp = FocusMeasure(image, method, 0.0);
        EXPECT_NEAR(sharp.X, expected, 0.12 * expected) << "method " << method;
        EXPECT_NEAR(sharp.Y, expected, 0.12 * expected) << "method " << method;
    }
    for (const int32_t method : {0, 3}) {
        TAImage image;
        test::MakeField(image, 64, 64, {{32.0, 32.0, 1e7, 6.0}}, test::QuietSky(300.0));
        const TFocusMeasure wide = FocusMeasure(image, method, 0.0);
        EXPECT_EQ(wide.X, 99) << "method " << method;
        EXPECT_EQ(wide.Y, 99) << "method " << method;
    }
    // Method 4 takes its background close about the peak, so a wide
    // Gaussian looks narrower to it; a cross of long arms does not.
    TAImage image;
    FlatFrame(image, 64, 64, 0.0f);
    for (int32_t i = 12; i <= 52; ++i) {
        image.Main->SetPixel(i, 32, 1000.0f);
        image.Main->SetPixel(32, i, 1000.0f);
    }
    image.Main->SetPixel(32, 32, 1001.0f);
    const TFocusMeasure cross = FocusMeasure(image, 4, 0.0);
    EXPECT_EQ(cross.X, 99);
    EXPECT_EQ(cross.Y, 99);
}

// Method 4 divides the peak sum by ten and rounds what lies above 1000 to
// tens (halves up).
TEST(FocusMeasure, PeakSumMethodRoundsLargeValuesToTens)
{
    const std::pair<float, int32_t> cases[] = {{12345.0f, 1230}, {10055.0f, 1010}, {10049.0f, 1000},
                                               {9999.0f, 999},   {5000.0f, 500},   {9.0f, 0}};
    for (const auto& [peak, value] : cases) {
        TAImage image;
        FlatFrame(image, 40, 40, 0.0f);
        image.Main->SetPixel(20, 21, peak);
        EXPECT_EQ(FocusMeasure(image, 4, 0.0).Value, value) << peak;
    }
}

TEST(PeakSum, TakesTheFiveBrightestAboveTheLevelAndNeverGoesBelowZero)
{
    TBWImage plane;
    plane.SetSize(10, 10);
    plane.Fill(0.0f);
    // 1..9 in the 3 x 3 box about (4, 5).
    for (int32_t i = 0; i < 9; ++i)
        plane.SetPixel(3 + i % 3, 4 + i / 3, static_cast<float>(i + 1));
    EXPECT_EQ(PeakSum(plane, 4.0, 5.0, 0.0), 9 + 8 + 7 + 6 + 5);
    // The position is rounded.
    EXPECT_EQ(PeakSum(plane, 4.4, 4.6, 0.0), 35);
    // Pixels below the level count as the level: 35 - 5 x 3.
    EXPECT_EQ(PeakSum(plane, 4.0, 5.0, 3.0), 20);
    EXPECT_EQ(PeakSum(plane, 4.0, 5.0, 100.0), 0);
    plane.Fill(-50.0f);
    EXPECT_EQ(PeakSum(plane, 4.0, 5.0, 0.0), 0);
}

// A Bahtinov pattern drawn for a range of focuser positions scores best at
// focus (10000) and falls away on both sides; a frame without a pattern
// scores 0. The methods that measure no star report widths of one pixel.
TEST(FocusMeasure, TheBahtinovPatternScoresBestInFocus)
{
    std::vector<int32_t> values;
    for (const int32_t position : {8000, 9000, 9500, 10000, 10500, 11000, 12000}) {
        TAImage image;
        FlatFrame(image, 200, 200, 100.0f);
        DrawBahtinovTestPattern(*image.Main, position);
        const TFocusMeasure measure = FocusMeasure(image, 5, 0.0);
        EXPECT_EQ(measure.X, 10);
        EXPECT_EQ(measure.Y, 10);
        values.push_back(measure.Value);
    }
    const size_t focus = 3;
    for (size_t i = 0; i < values.size(); ++i)
        if (i != focus) {
            EXPECT_LT(values[i], values[focus]) << "entry " << i;
        }
    EXPECT_LT(values[0], values[2]);
    EXPECT_LT(values[6], values[4]);
    EXPECT_GT(values[focus], 900);

    TAImage image;
    test::MakeField(image, 200, 200, {}, test::NoisySky(300.0, 4.0, 5));
    EXPECT_EQ(FocusMeasure(image, 5, 0.0).Value, 0);
}

TEST(FocusMeasure, TheBahtinovSpikesComeBackForTheOverlay)
{
    TAImage image;
    FlatFrame(image, 200, 200, 100.0f);
    DrawBahtinovTestPattern(*image.Main, 10000);
    const TFocusMeasure measure = FocusMeasure(image, 5, 0.0);
    // Six points on the circle of 0.6 x (200 + 200) / 4 = 60 pixels about the
    // pattern's centre (80, 80).
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(std::hypot(measure.SpikeX[i] - 80.0, measure.SpikeY[i] - 80.0), 60.0, 3.0) << i;
    // The offset widens the circle.
    FlatFrame(image, 200, 200, 100.0f);
    DrawBahtinovTestPattern(*image.Main, 10000);
    const TFocusMeasure wider = FocusMeasure(image, 5, 0.2);
    EXPECT_NEAR(std::hypot(wider.SpikeX[0] - 80.0, wider.SpikeY[0] - 80.0), 80.0, 3.0);
}

TEST(DrawBahtinovTestPattern, TheMiddleSpikeMovesWithTheFocuser)
{
    // Along the column 60 pixels left of the centre (80, 80) the middle line
    // (0.1 rad + 20 degrees) crosses 60 tan(angle) below the centre in focus,
    // 16 rows (8 % of 200) higher at 12000 and beyond, 16 lower at 8000; the
    // other two lines cross that column outside rows 30..70.
    const auto crossing = [](int32_t position) {
        TBWImage plane;
        plane.SetSize(200, 200);
        plane.Fill(0.0f);
        DrawBahtinovTestPattern(plane, position);
        int32_t best = 30;
        for (int32_t y = 30; y <= 70; ++y)
            if (plane.GetPixel(20, y) > plane.GetPixel(20, best)) best = y;
        return best;
    };
    const int32_t inFocus = crossing(10000);
    EXPECT_NEAR(inFocus, 80.0 - 60.0 * std::tan(0.1 + 20.0 * std::numbers::pi / 180.0), 1.0);
    EXPECT_EQ(crossing(12000), inFocus + 16);
    EXPECT_EQ(crossing(15000), inFocus + 16);
    EXPECT_EQ(crossing(8000), inFocus - 16);
    EXPECT_EQ(crossing(9000), inFocus - 8);
    TBWImage plane;
    plane.SetSize(200, 200);
    plane.Fill(0.0f);
    DrawBahtinovTestPattern(plane, 10000);
    // The core, and the three lines through its centre pixel.
    EXPECT_GE(plane.GetPixel(77, 77), 65535.0f);
    EXPECT_GE(plane.GetPixel(83, 83), 65535.0f);
    EXPECT_EQ(plane.GetPixel(84, 76), 0.0f);
    // Each line adds 20000 at the centre, and a little more from its next
    // points.
    EXPECT_GE(plane.GetPixel(80, 80), 65535.0f + 3 * 20000.0f);
    EXPECT_LT(plane.GetPixel(80, 80), 65535.0f + 3 * 20000.0f + 5000.0f);
}

// The spectrum methods read the middle row: its peak with the brighter
// neighbour, and how much of the line's light its middle takes.
TEST(FocusMeasure, SpectrumLineMethods)
{
    TAImage image;
    FlatFrame(image, 30, 21, 10.0f);
    image.Main->SetPixel(12, 10, 100.0f);
    image.Main->SetPixel(11, 10, 60.0f);
    image.Main->SetPixel(13, 10, 80.0f);
    // Brighter, but not on the middle row.
    image.Main->SetPixel(5, 3, 500.0f);
    EXPECT_EQ(FocusMeasure(image, 6, 0.0).Value, 90);
    EXPECT_EQ(FocusMeasure(image, 6, 0.0).X, 10);
    double peak = 0.0;
    int32_t column = -1;
    MiddleRowPeak(*image.Main, peak, column);
    EXPECT_EQ(peak, 100.0);
    EXPECT_EQ(column, 12);

    // A uniform frame: the middle two of six samples make a third.
    for (const auto& [level, value] : {std::pair{10.0f, 248}, std::pair{5000.0f, 250}}) {
        FlatFrame(image, 30, 21, level);
        const TFocusMeasure measure = FocusMeasure(image, 7, 0.0);
        EXPECT_EQ(measure.Value, value) << level;
        EXPECT_EQ(measure.Y, 10);
    }
    // A line one column wide is sharper than one five columns wide.
    FlatFrame(image, 30, 21, 10.0f);
    for (int32_t y = 0; y < 21; ++y)
        image.Main->SetPixel(15, y, 1000.0f);
    const int32_t narrow = FocusMeasure(image, 7, 0.0).Value;
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 13; x <= 17; ++x)
            image.Main->SetPixel(x, y, 1000.0f - 150.0f * std::abs(x - 15));
    const int32_t broad = FocusMeasure(image, 7, 0.0).Value;
    EXPECT_GT(narrow, broad);
    EXPECT_LE(narrow, 3000);
}

TEST(SmoothColumns, DownThenUpEachColumn)
{
    TBWImage plane;
    plane.SetSize(2, 3);
    // Column 0 from row 0 up: 0, 4, 8; column 1: 8, 8, 8.
    for (int32_t y = 0; y < 3; ++y) {
        plane.SetPixel(0, y, 4.0f * y);
        plane.SetPixel(1, y, 8.0f);
    }
    SmoothColumns(plane);
    // Down: 0, 2, 5; up: 1.75, 3.5, 5.
    EXPECT_EQ(plane.GetPixel(0, 0), 1.75f);
    EXPECT_EQ(plane.GetPixel(0, 1), 3.5f);
    EXPECT_EQ(plane.GetPixel(0, 2), 5.0f);
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(plane.GetPixel(1, y), 8.0f);
}

TEST(PeakCentroid, FindsTheStarBetweenPixels)
{
    TAImage image;
    test::MakeField(image, 50, 50, {{20.3, 30.6, 1e5, 1.3}}, test::QuietSky(200.0));
    double x = 0.0, y = 0.0;
    PeakCentroid(*image.Main, x, y);
    EXPECT_NEAR(x, 20.3, 0.15);
    EXPECT_NEAR(y, 30.6, 0.15);
}

TEST(FocusMeasure, TheOptionsChooseTheMethodAndUnknownMethodsGiveNothing)
{
    ResetGlobalOptions();
    TAImage image;
    StarFrame(image, 1.4);
    for (const int32_t method : {1, 4}) {
        GlobalOptions.Focuser.MethodIndex = method;
        EXPECT_EQ(FocusMeasure(image, 0.0).Value, FocusMeasure(image, method, 0.0).Value) << method;
    }
    GlobalOptions.Focuser.MethodIndex = 8;
    const TFocusMeasure none = FocusMeasure(image, 0.0);
    EXPECT_EQ(none.Value, 0);
    EXPECT_EQ(none.X, 10);
    ResetGlobalOptions();
}

} // namespace focus_measures_test
} // namespace ov
