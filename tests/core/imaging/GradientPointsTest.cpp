/*
 * Tests a gradient correction that fits a smooth model to sample points and then removes it from
 * the image. NewGradientModelImage sizes the model at about a third of the image,
 * RemoveGradientPointsPrepare fills it from the points, and RemoveGradientPointsApply reads it
 * back bilinearly at a third of the pixel coordinates. Apply needs a model of the size that
 * belongs to the image. The expected values come from plain loops that recompute the weighting and
 * the removal pixel by pixel.
 */
#include "imaging/GradientPoints.h"

#include "base/image/LocalMeasures.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ov::gradient_points_test {

using test::FillRandom;
using test::PaintPlane;

TEST(FastExp, StaysWithinFivePercentOfExp)
{
    // The quotient bounds the relative error: exp(-20) is about 2e-9, so an absolute bound of 0.05
    // would accept even a result of zero there.
    for (double e = -20.0; e <= 0.0; e += 0.0007)
        ASSERT_NEAR(FastExp(e) / std::exp(e), 1.0, 0.05) << e;
}

TEST(NewGradientModelImage, IsAThirdOfTheImagePlusOne)
{
    TAImage image;
    image.Resize(100, 50, true);
    const std::unique_ptr<TAImage> model = NewGradientModelImage(image);
    ASSERT_NE(model, nullptr);
    // 100 / 3 rounds up to 34 and 50 / 3 to 17; one more gives 35 x 18. Image column 99 falls on
    // model column 33, whose right neighbour in a bilinear read is 34, the last index.
    EXPECT_EQ(model->Width(), 35);
    EXPECT_EQ(model->Height(), 18);
    EXPECT_TRUE(model->IsColor());
}

TEST(RemoveGradientPoints, FewerThanTwoPointsLeaveTheImageAtLevelThousand)
{
    TAImage image;
    image.Resize(90, 60, true);
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 3 * x + 7 * y; });
    PaintPlane(*image.Red, [](int32_t x, int32_t) { return 300 + x; });
    PaintPlane(*image.Blue, [](int32_t, int32_t y) { return 1 + y; });
    const std::unique_ptr<TAImage> m = NewGradientModelImage(image);
    TGradientPoint one[1] = {{10, 10, 0}};
    RemoveGradientPointsPrepare(*m, image, 0.5, one, 1);
    for (const TBWImage* p : {m->Main.get(), m->Red.get(), m->Blue.get()})
        for (int32_t i = 0; i < p->Count; ++i)
            ASSERT_EQ(p->Data[i], 1000.0f);
    // The level is 1000 as well, so v - 1000 + 1000 and v / 1000 x 1000 both return v up to float
    // rounding. Main holds 0 at (0, 0), where only the absolute 1e-3 of the tolerance is left.
    const double level = m->Main->Mean();
    for (const bool subtract : {true, false}) {
        TAImage out;
        image.CopyTo(out);
        RemoveGradientPointsApply(out, image, *m, 1.0, level, subtract, false);
        const TBWImage* got[3] = {out.Main.get(), out.Red.get(), out.Blue.get()};
        const TBWImage* was[3] = {image.Main.get(), image.Red.get(), image.Blue.get()};
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t i = 0; i < got[k]->Count; ++i)
                ASSERT_NEAR(got[k]->Data[i], was[k]->Data[i], 1e-6 * std::fabs(was[k]->Data[i]) + 1e-3);
    }
}

// Points on a grid of Step pixels over the square 0 .. Extent.
std::vector<TGradientPoint> GridPoints(int32_t extent, int32_t step)
{
    // Both ends count: extent 57 with step 3 gives 20 positions a side. Value stays 0 until
    // RemoveGradientPointsPrepareBW fills it.
    std::vector<TGradientPoint> points;
    for (int32_t y = 0; y <= extent; y += step)
        for (int32_t x = 0; x <= extent; x += step)
            points.push_back({x, y, 0.0f});
    return points;
}

TEST(RemoveGradientPointsPrepareBW, WeighsThePointsWithinReachAndTakesTheNearestBeyond)
{
    TBWImage source, model;
    source.SetSize(600, 600);
    PaintPlane(source, [](int32_t x, int32_t y) { return 100 + x + 2 * y; });
    model.SetSize(201, 201);
    // 400 points crowded into one corner: sigma = 1200 / (20 / 7) x 0.65 /
    // 15, and model pixels beyond sqrt(20) sigma of every point.
    std::vector<TGradientPoint> points = GridPoints(57, 3);
    ASSERT_EQ(points.size(), 400u);
    RemoveGradientPointsPrepareBW(model, source, 0.0, points.data(), 400);
    for (const TGradientPoint& p : points)
        ASSERT_EQ(p.Value, PlaneDiscMedianAt(source, p.X, p.Y, 5));
    // Comes to 18.2, so weights end about 81 pixels from a point. Model pixel (30, 2) is image
    // position (90, 6), 33 from the nearest point and weighted; (200, 0) is (600, 0), 543 away.
    const double sigma = 1200.0 / (20.0 / 7.0) * 0.65 / 15.0;
    const std::pair<int32_t, int32_t> pixels[] = {{0, 0}, {10, 4}, {25, 25}, {30, 2}, {200, 200}, {200, 0}};
    for (const auto& [i, j] : pixels) {
        double weighted = 0.0, weights = 0.0;
        int64_t nearest = std::numeric_limits<int64_t>::max();
        float nearestValue = 0.0f;
        for (const TGradientPoint& p : points) {
            const int64_t d2 = (3 * i - p.X) * (3 * i - p.X) + (3 * j - p.Y) * (3 * j - p.Y);
            if (d2 < nearest) nearest = d2, nearestValue = p.Value;
            const double e = d2 * (-1.0 / (sigma * sigma));
            // Skipped points must add nothing, so that weights stays exactly 0 when all are out of
            // reach and the nearest value is chosen.
            if (e <= -20.0) continue;
            weighted += FastExp(e) * p.Value;
            weights += FastExp(e);
        }
        const float expected = weights > 0 ? static_cast<float>(weighted / weights) : nearestValue;
        EXPECT_NEAR(model.GetPixel(i, j), expected, 1e-3 * expected) << i << "," << j;
        // Column 200 is out of reach of the points, so its value is copied, not averaged, and must
        // match exactly.
        if (i == 200) {
            EXPECT_EQ(model.GetPixel(i, j), nearestValue);
        }
    }
}

TEST(RemoveGradientPointsApply, SubtractsDividesOrGivesTheFlatField)
{
    TAImage source, model;
    source.Resize(61, 44, false);
    FillRandom(*source.Main, 81, 100, 2000);
    model.Resize(22, 16, false);
    FillRandom(*model.Main, 82, 500, 1500);
    // Opacity 0.99995 lies above the 0.9999 limit and must act as 1. For v = 1000, f = 1200 and
    // level 800, subtracting gives 600 and dividing 666.7; opacity 0.5 turns the 600 into 800.
    const struct
    {
        double Opacity;
        bool Subtract, Flat;
    } cases[] = {{1.0, true, false},  {0.5, true, false}, {0.99995, false, false},
                 {0.3, false, false}, {1.0, false, true}, {0.25, false, true}};
    const double level = 800.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Opacity << " " << c.Subtract << " " << c.Flat);
        TAImage out;
        source.CopyTo(out);
        RemoveGradientPointsApply(out, source, model, c.Opacity, level, c.Subtract, c.Flat);
        double sumF = 0.0;
        std::vector<double> expected;
        for (int32_t y = 0; y < 44; ++y)
            for (int32_t x = 0; x < 61; ++x) {
                const double f = model.Main->GetBilinear(x * 0.33333334f, y * 0.33333334f);
                const double v = source.Main->GetPixel(x, y);
                const double o = c.Opacity >= 0.9999 ? 1.0 : c.Opacity;
                sumF += f;
                if (c.Flat)
                    expected.push_back(f * o + level * (1 - o));
                else
                    expected.push_back((c.Subtract ? v - f + level : v / f * level) * o + v * (1 - o));
            }
        // The flat field takes nothing from the source pixel and is scaled by the mean model read
        // over the level: a mean of 1000 gives 1.25, so a read of 960 at full opacity becomes
        // 1200.
        const double scale = c.Flat ? sumF / expected.size() / level : 1.0;
        for (int32_t i = 0; i < out.PixelCount(); ++i)
            ASSERT_NEAR(out.Main->Data[i], expected[i] * scale, 1e-4 * std::fabs(expected[i] * scale)) << i;
    }
    // A model made for another image changes nothing.
    TAImage out, smaller;
    source.CopyTo(out);
    // Filled with 1, this model would raise the pixels by 799 if it were applied.
    smaller.Resize(10, 8, false);
    smaller.Main->Fill(1.0f);
    RemoveGradientPointsApply(out, source, smaller, 1.0, level, true, false);
    EXPECT_TRUE(test::SamePixels(out, source));
}

// The model's reads are those of the plane's own bilinear read, and the
// pixels take the float arithmetic of one read at a time, bit for bit; also
// when the image is its own source.
TEST(RemoveGradientPointsApply, GivesThePerPixelValuesBitForBit)
{
    TAImage source, model;
    source.Resize(70, 50, false);
    FillRandom(*source.Main, 83, 100, 2000);
    model.Resize(25, 18, false);
    FillRandom(*model.Main, 84, 500, 1500);
    const float level = 800.0f;
    for (const double opacity : {1.0, 0.4}) {
        const bool full = opacity >= 0.9999;
        const float o = static_cast<float>(opacity);
        for (const bool subtract : {true, false}) {
            SCOPED_TRACE(testing::Message() << opacity << " " << subtract);
            std::vector<float> expected;
            for (int32_t y = 0; y < 50; ++y)
                for (int32_t x = 0; x < 70; ++x) {
                    const float f = model.Main->GetBilinear(x * 0.33333334f, y * 0.33333334f);
                    const float v = source.Main->GetPixel(x, y);
                    // The grouping matters: v - f is rounded to float before the level is added,
                    // so a reordered form could differ in the last bit and fail ASSERT_EQ.
                    const float r = subtract ? v - f + level : v / f * level;
                    expected.push_back(full ? r : r * o + v * (1.0f - o));
                }
            TAImage out, inPlace;
            source.CopyTo(out);
            // Copied afresh for each case, because the in-place run overwrites its own source.
            source.CopyTo(inPlace);
            RemoveGradientPointsApply(out, source, model, opacity, level, subtract, false);
            RemoveGradientPointsApply(inPlace, inPlace, model, opacity, level, subtract, false);
            for (int32_t i = 0; i < out.PixelCount(); ++i) {
                ASSERT_EQ(out.Main->Data[i], expected[i]) << i;
                ASSERT_EQ(inPlace.Main->Data[i], expected[i]) << i;
            }
        }
    }
}

} // namespace ov::gradient_points_test
