/*
 * Pins down the plain rules of a frame confirmation step: the alignment and status texts, gauge
 * positions, the size of the centroid box, and where marks and crosses go. Most tests pass bare
 * numbers to free functions and compare exact results, so each row doubles as a specification of
 * rounding and limits. The centroid test is different: it paints a synthetic star and recomputes
 * the expected mean with its own loop. The marked star record is state shared across calls, so the
 * last test sets it, reads it back and clears it again.
 */
#include "preprocessing/PreConfirmModel.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/MarkedStar.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov::test {
namespace pre_confirm_model_test {

// One row feeds both text functions. Dy goes only to the alignment text, so the status can learn
// of a failed alignment through Dx alone.
struct TTextCase
{
    double Dx, Dy, Dark, FlatDark;
    bool Rejected;
    const char* Align;
    const char* Status;
};

TEST(PreConfirmModel, AlignmentAndStatusTexts)
{
    // The shown shifts carry the opposite sign, so Dx 1.5 prints as -1.50, and two zero shifts
    // print as a dash. A magnitude of 9999 or more in either direction means failure, while
    // 9998.99 is still a shift. A factor of 0 means none was found: one missing factor shows as a
    // dash, two missing factors give "OK ".
    const std::vector<TTextCase> cases = {
        {0, 0, 0, 0, false, "-", "OK "},
        {1.5, -2, 0, 0, false, "dx, dy = -1.50  2.00", "OK "},
        {1.5, -2, 1.02, 0, false, "dx, dy = -1.50  2.00", "(SDF) 1.0200  / -"},
        {0, 0, 0, 0.97, false, "-", "- / (SDF) 0.9700"},
        {0, 0, 1.02, 0.97, false, "-", "(SDF) 1.0200  / (SDF) 0.9700"},
        // A failed alignment: the error text and no "OK".
        {9999, 9999, 0, 0, false, "ERROR !", "- "},
        {-9999.5, 0, 0, 0, false, "ERROR !", "- "},
        {9998.99, 0, 0, 0, false, "dx, dy = -9998.99  0.00", "OK "},
        // Rejected whatever its factors.
        {0.25, 0.5, 1.02, 0.97, true, "dx, dy = -0.25  -0.50", "Skip (Reject bad images)"},
        {9999, 0, 0, 0, true, "ERROR !", "Skip (Reject bad images)"},
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Dx) + " " + std::to_string(c.Dy));
        EXPECT_EQ(ConfirmAlignText(c.Dx, c.Dy), c.Align);
        EXPECT_EQ(ConfirmStatusText(c.Dx, c.Dark, c.FlatDark, c.Rejected), c.Status);
    }
}

TEST(PreConfirmModel, GaugeLeavesTheLastTenthToTheCombine)
{
    // The index is zero-based, so frame 0 of 4 is one quarter done: 1000 x 1 / 4 = 250. With the
    // last argument true the frames share only 900 steps, and the last frame ends at 900.
    EXPECT_EQ(ConfirmGauge(0, 4, false), 250);
    EXPECT_EQ(ConfirmGauge(3, 4, false), 1000);
    EXPECT_EQ(ConfirmGauge(3, 4, true), 900);
    EXPECT_EQ(ConfirmGauge(0, 3, true), 300);
    // Round halves to even: 900 x 1 / 8 = 112.5.
    EXPECT_EQ(ConfirmGauge(0, 8, true), 112);
    // Here 900 x 3 / 8 = 337.5 goes up to 338, the even neighbour, where 112.5 went down to 112.
    EXPECT_EQ(ConfirmGauge(2, 8, true), 338);
    // No frames counts as one.
    EXPECT_EQ(ConfirmGauge(0, 0, false), 1000);
    // The combine's own 0 to 1000 is squeezed into 900 to 1000. Progress 5 gives 900.5 and 15
    // gives 901.5, which land on the even values 900 and 902.
    EXPECT_EQ(CombineProgressGauge(0), 900);
    EXPECT_EQ(CombineProgressGauge(5), 900);
    EXPECT_EQ(CombineProgressGauge(15), 902);
    EXPECT_EQ(CombineProgressGauge(1000), 1000);
}

TEST(PreConfirmModel, CentroidSizeSteps)
{
    // The step is 2 up to 99 and 10 above it. Going down from 99 already uses the large step and
    // gives 89, so 97 to 99 is not undone by the reverse step. The top is clamped: 995 + 10
    // becomes 999.
    EXPECT_EQ(StepCentroidSize(97, 1), 99);
    EXPECT_EQ(StepCentroidSize(99, 1), 109);
    EXPECT_EQ(StepCentroidSize(109, -1), 99);
    EXPECT_EQ(StepCentroidSize(99, -1), 89);
    EXPECT_EQ(StepCentroidSize(995, 1), 999);
    // Four steps down from the start value show the floor: 3 - 2 = 1, and further steps stay at 1
    // instead of reaching zero or a negative size.
    int32_t size = kCentroidSizeStart;
    std::vector<int32_t> down;
    for (int i = 0; i < 4; ++i)
        down.push_back(size = StepCentroidSize(size, -1));
    EXPECT_EQ(down, (std::vector<int32_t>{3, 1, 1, 1}));
    EXPECT_EQ(CentroidSizeText(7), "Centroid: 7 pixels");
}

TEST(PreConfirmModel, MarkOutsideTheFrameMoves)
{
    struct TCase
    {
        TPoint Mark;
        int32_t ExpectX, ExpectY;
    };
    // On a 40 x 30 frame the replacement mark is (20, 10), which is half the width and a third of
    // the height. Both coordinates are replaced even when just one is out of range.
    const std::vector<TCase> cases = {
        {{50, -1}, 20, 10}, // the mark after creation
        {{5, 30}, 20, 10},  // y at the height
        {{40, 5}, 20, 10},  // x at the width
        {{39, 29}, 39, 29}, // the last pixel stays
        {{-3, 4}, -3, 4},   // left of the frame is not tested
    };
    for (const TCase& c : cases) {
        const TPoint p = KeepMarkOnFrame(c.Mark, 40, 30);
        EXPECT_EQ(p.x, c.ExpectX);
        EXPECT_EQ(p.y, c.ExpectY);
    }
}

// A synthetic star on a flat sky: the centroid against a direct mean of the
// excess over the background, weighted by it.
TEST(PreConfirmModel, ConfirmedCentroidIsTheWeightedMean)
{
    const float sky = 100.0f;
    TAImage image;
    image.Resize(64, 64, false);
    const double cx = 30.3, cy = 33.6;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // Rounding to whole counts makes the star end: 1000 x exp(-r2 / 4) falls below 0.5 at
            // about 5.5 pixels from the centre. Beyond that the sky is exactly 100, which lets the
            // test subtract a known background.
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            image.Main->SetPixel(x, y, sky + static_cast<float>(std::round(1000.0 * std::exp(-r2 / 4.0))));
        }
    image.UpdateMinMax();

    // Size 1: the mark itself.
    const TBWImage::TCentroid at = ConfirmedCentroid(image, {29, 32}, 1);
    EXPECT_EQ(at.X, 29.0);
    EXPECT_EQ(at.Y, 32.0);

    for (const int32_t size : {9, 8, 31}) {
        SCOPED_TRACE(size);
        // An even size is made odd first, so 8 and 9 both give a radius of 4 and must yield the
        // same centroid; 31 gives 15.
        const int32_t r = (size | 1) / 2;
        double sw = 0, sx = 0, sy = 0;
        for (int32_t j = -r; j <= r; ++j)
            for (int32_t i = -r; i <= r; ++i) {
                // The box is cut to a disc. For r = 4 the limit is 20, so offset (4, 2) with 16 +
                // 4 = 20 still counts and (4, 3) with 25 does not.
                if (j * j + i * i > r * (r + 1)) continue;
                const double excess = image.Main->GetPixel(29 + i, 32 + j) - sky;
                // Pixels at the sky level carry no weight, so they must not enter the sums.
                if (excess <= 0) continue;
                sw += excess;
                sx += excess * (29 + i);
                sy += excess * (32 + j);
            }
        const TBWImage::TCentroid c = ConfirmedCentroid(image, {29, 32}, size);
        EXPECT_NEAR(c.X, sx / sw, 1e-6);
        EXPECT_NEAR(c.Y, sy / sw, 1e-6);
        // A box wide enough for the whole star finds its true centre.
        if (size > 21) {
            EXPECT_NEAR(c.X, cx, 0.01);
            EXPECT_NEAR(c.Y, cy, 0.01);
        }
    }
}

TEST(PreConfirmModel, MarkGeometry)
{
    EXPECT_EQ(MarkRadius(5, 1.0), 3);
    EXPECT_EQ(MarkRadius(4, 1.0), 3);  // made odd first
    EXPECT_EQ(MarkRadius(3, 0.25), 2); // a half below 1
    EXPECT_EQ(MarkRadius(21, 2.0), 22);
    // The cut is half of the radius, with 1.5 going up to 2.
    EXPECT_EQ(MarkCornerCut(3), 2);
    EXPECT_EQ(MarkCornerCut(22), 11);
}

TEST(PreConfirmModel, SkippedBitmapIsDimmed)
{
    // Three pixels of four bytes make the 12 bytes a row that the loops visit. The largest fill
    // value is 128 + 110 + 7 = 245, so nothing wraps in a byte.
    vcl::TBitmap bitmap(3, 2, vcl::TPixelFormat::pf32bit);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t i = 0; i < 12; ++i)
            bitmap.ScanLine(row)[i] = static_cast<uint8_t>(row * 128 + i * 10 + 7);
    // Each byte, the fourth of a pixel included, is scaled by 170 / 256 and truncated: 245 x 170 /
    // 256 = 162.69 becomes 162.
    DimSkippedBitmap(bitmap);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t i = 0; i < 12; ++i)
            EXPECT_EQ(bitmap.ScanLine(row)[i], (row * 128 + i * 10 + 7) * 170 / 256);
}

TEST(PreConfirmModel, MarkedStarCross)
{
    // The record keeps the size of the frame the star was marked on, here 60 x 40. The cross is
    // given only for a frame of that same size, because the position means nothing on another one.
    const TMarkedStar star{15.5, 12.0, 60, 40};
    std::optional<TMarkedStarCross> cross = MarkedStarCross(star, 1, 60, 40, 0, 100.0);
    ASSERT_TRUE(cross.has_value());
    EXPECT_EQ(cross->X, 15.5);
    EXPECT_EQ(cross->Y, 12.0);
    EXPECT_EQ(cross->HalfSize, 5);
    // Zoomed in: 5 x sqrt(zoom / 100 %), rounded; zoomed out it stays 5.
    EXPECT_EQ(MarkedStarCross(star, 0, 60, 40, 2, 400.0)->HalfSize, 10);
    // 5 x sqrt(2) = 7.07 gives 7.
    EXPECT_EQ(MarkedStarCross(star, 0, 60, 40, 1, 200.0)->HalfSize, 7);
    EXPECT_EQ(MarkedStarCross(star, 0, 60, 40, -3, 25.0)->HalfSize, 5);
    // The second frame, another size, or no star: none.
    EXPECT_FALSE(MarkedStarCross(star, 2, 60, 40, 0, 100.0).has_value());
    EXPECT_FALSE(MarkedStarCross(star, 1, 61, 40, 0, 100.0).has_value());
    EXPECT_FALSE(MarkedStarCross(star, 1, 60, 39, 0, 100.0).has_value());
    // A zero in either coordinate stands for no star. The empty record below is refused too,
    // although its 0 x 0 size matches the frame size passed in.
    EXPECT_FALSE(MarkedStarCross({0.0, 12.0, 60, 40}, 1, 60, 40, 0, 100.0).has_value());
    EXPECT_FALSE(MarkedStarCross({15.0, 0.0, 60, 40}, 1, 60, 40, 0, 100.0).has_value());
    EXPECT_FALSE(MarkedStarCross(TMarkedStar{}, 1, 0, 0, 0, 100.0).has_value());
}

TEST(PreConfirmModel, MarkedStarRecordIsSetAndCleared)
{
    // The setter and getter work on one record kept outside the test. Clearing brings back the
    // zero coordinates that the cross rule reads as no star.
    SetMarkedStar({3.0, 4.0, 10, 20});
    EXPECT_EQ(MarkedStar().Width, 10);
    EXPECT_EQ(MarkedStar().Y, 4.0);
    ClearMarkedStar();
    EXPECT_EQ(MarkedStar().X, 0.0);
    EXPECT_EQ(MarkedStar().Height, 0);
}

} // namespace pre_confirm_model_test
} // namespace ov::test
