/*
 * Draws a bright straight trail on a synthetic noisy sky, removes it with RemoveTrailFilter and
 * measures what is left against the noiseless sky. LineDistance serves twice, to paint the trail's
 * profile and to pick the pixels to measure. The filter works in place, so an untouched source is
 * kept for the exact comparisons.
 */
#include "imaging/TrailRemoval.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/StarRepairTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov::trail_removal_test {

using test::FieldSky;
using test::FieldSkyAt;
using test::kFieldSigma;
using test::MakeField;
using test::SamePixels;

// The distance of (X, Y) from the line through (X1, Y1) and (X2, Y2).
double LineDistance(double x, double y, double x1, double y1, double x2, double y2)
{
    // The cross product of the line's direction and the vector to the point, divided by the
    // length: (3, 2) from the line (0, 0) to (10, 0) gives 20 / 10 = 2. The line has no ends here,
    // so callers limit the stretch themselves, and the two points must differ.
    return std::fabs((x2 - x1) * (y1 - y) - (x1 - x) * (y2 - y1)) / std::hypot(x2 - x1, y2 - y1);
}

TEST(RemoveTrailFilter, LowersATrailAndItsFlanksToTheSky)
{
    const struct
    {
        int32_t X1, Y1, X2, Y2;
    } trails[] = {{20, 40, 260, 120}, {150, 190, 120, 10}};
    // One trail is nearly level and runs rightwards; the other is steep and runs upwards, so both
    // main directions and a reversed order of the ends are covered.
    for (const auto& t : trails) {
        SCOPED_TRACE(testing::Message() << t.X1 << "," << t.Y1);
        TAImage source, image;
        MakeField(source, 300, 200, {}, FieldSky(31));
        source.SetColor(true);
        for (TBWImage* p : {source.Main.get(), source.Red.get(), source.Blue.get()})
            for (int32_t y = 0; y < 200; ++y)
                for (int32_t x = 0; x < 300; ++x) {
                    const double d = LineDistance(x, y, t.X1, t.Y1, t.X2, t.Y2);
                    // Both dot products are non-negative only where the pixel projects between the
                    // two ends; without this the trail would cross the whole image.
                    const bool between = (x - t.X1) * (t.X2 - t.X1) + (y - t.Y1) * (t.Y2 - t.Y1) >= 0 &&
                                         (x - t.X2) * (t.X1 - t.X2) + (y - t.Y2) * (t.Y1 - t.Y2) >= 0;
                    // The profile is 500 on the line, about 229 at one pixel and 86 at 1.5 pixels,
                    // the farthest flank measured below.
                    if (between) *p->PixelPtr(x, y) += static_cast<float>(500 * std::exp(-d * d / 1.28));
                }
        source.CopyTo(image);
        RemoveTrailFilter(image, t.X1, t.Y1, t.X2, t.Y2);
        double sum = 0.0;
        double worst = 0.0;
        int32_t n = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 300; ++x) {
                if (LineDistance(x, y, t.X1, t.Y1, t.X2, t.Y2) > 1.5) continue;
                const double along = ((x - t.X1) * (t.X2 - t.X1) + (y - t.Y1) * (t.Y2 - t.Y1)) /
                                     std::hypot(t.X2 - t.X1, t.Y2 - t.Y1);
                // The last five pixels at each end are left out of the measure.
                if (along < 5 || along > std::hypot(t.X2 - t.X1, t.Y2 - t.Y1) - 5) continue;
                for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
                    const double e = p->GetPixel(x, y) - FieldSkyAt(x, y);
                    worst = std::max(worst, std::fabs(e));
                    sum += e;
                    ++n;
                }
            }
        // The trail stood up to 50 sigma above the sky. Lines shifted across
        // it keep a little where their rounding brings them closer to its
        // core than their median.
        EXPECT_LT(std::fabs(sum / n), kFieldSigma);
        // The residual still contains the sky's own noise, so single pixels get a wider bound than
        // the mean, in which noise averages out.
        EXPECT_LT(worst, 10 * kFieldSigma);
        // A pixel far from both trails must keep its exact value.
        EXPECT_EQ(image.Main->GetPixel(5, 195), source.Main->GetPixel(5, 195));
    }
}

TEST(RemoveTrailFilter, PointsCloserThanTwoPixelsChangeNothing)
{
    TAImage source, image;
    MakeField(source, 60, 40, {}, FieldSky(32));
    source.CopyTo(image);
    // The two points are sqrt(2), about 1.41 pixels, apart.
    RemoveTrailFilter(image, 10, 10, 11, 11);
    EXPECT_TRUE(SamePixels(image, source));
}

} // namespace ov::trail_removal_test
