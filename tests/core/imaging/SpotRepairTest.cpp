/*
 * Checks the two spot filters and the distance mask that the second one works from.
 * RemoveSpotFilter repairs the circle inscribed in a rectangle, while SoftenSpotMaskFilter follows
 * the image's selection, ring by ring from its edge inwards. SpotMaskFromMask supplies those rings
 * and their greatest depth, and BruteForceSpotMask recomputes both by plain search. The filters
 * read a source and write a destination, so each test first copies the source into the
 * destination; pixels a filter leaves alone then still equal the source.
 */
#include "imaging/SpotRepair.h"

#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov::spot_repair_test {

using test::PaintPlane;
using test::SamePixels;

// A W x H image of Sky with Gaussian noise of Sigma from a fixed seed.
void MakeSky(TAImage& image, int32_t w, int32_t h, bool color, float sky, float sigma, uint32_t seed)
{
    image.Resize(w, h, color);
    // One generator runs on through all planes, so each plane gets different noise while a given
    // seed repeats the whole image.
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(0.0f, sigma);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        // An image without colour has no red and blue planes.
        if (p == nullptr) continue;
        for (int32_t i = 0; i < p->Count; ++i)
            p->Data[i] = sky + noise(gen);
    }
}

// Selects a blob (two overlapping ellipses) in the image's mask.
void SelectBlob(TAImage& image)
{
    image.Mask.Allocate();
    image.Mask.FillEllipse(20, 15, 60, 45, TAMask::kFull, true);
    image.Mask.FillEllipse(45, 25, 75, 55, TAMask::kFull, true);
    // Bounds must be brought up to date after drawing, because the tests use its corner as the
    // origin of the spot mask.
    image.Mask.UpdateBounds();
}

TEST(RemoveSpotFilter, RaisesADarkSpotToTheRimLevel)
{
    TAImage source, dest;
    source.Resize(80, 70, false);
    // A disc of radius 17 darker by 200 about the centre of the 41 x 41
    // rectangle (10, 10) - (50, 50).
    PaintPlane(*source.Main,
               [](int32_t x, int32_t y) { return std::hypot(x - 30, y - 30) <= 17 ? 800 : 1000; });
    source.CopyTo(dest);
    // The rectangle's edges are inclusive: 10 to 50 is 41 pixels, which puts the centre at (30,
    // 30) and the inscribed radius at 20.
    RemoveSpotFilter(dest, source, 100, 10, 10, 50, 50);
    for (int32_t y = 10; y <= 50; ++y) {
        for (int32_t x = 10; x <= 50; ++x) {
            const double r = std::hypot(x - 30, y - 30);
            // The jump from 800 to 1000 lies at r = 17, so pixels between 16 and 18 are left out.
            // Those from 18 to 20 already had the rim level and must keep it.
            if (r <= 16 || (r >= 18 && r <= 20)) {
                EXPECT_NEAR(dest.Main->GetPixel(x, y), 1000.0f, 0.5f) << x << "," << y;
            }
        }
    }
    // The rectangle's corners lie outside the inscribed circle: not written.
    EXPECT_EQ(dest.Main->GetPixel(10, 10), 1000.0f);
    EXPECT_EQ(dest.Main->GetPixel(60, 30), 1000.0f);
}

TEST(RemoveSpotFilter, ChangesNothingAtOpacityZeroOnFlatImagesOrOddRectangles)
{
    TAImage source, dest;
    MakeSky(source, 60, 50, true, 500, 5, 1);
    // A spot so the filter has something to change.
    PaintPlane(*source.Main, [&](int32_t x, int32_t y) {
        // Each new value depends only on the old value of the same pixel, so the plane can be
        // painted from itself.
        return source.Main->GetPixel(x, y) - (std::hypot(x - 30, y - 25) < 10 ? 100 : 0);
    });
    source.CopyTo(dest);
    // Three cases must leave the copy alone: opacity 0, a rectangle only 3 pixels wide (10 to 12),
    // and one whose right edge 10 lies left of its left edge 40.
    RemoveSpotFilter(dest, source, 0, 10, 5, 50, 45);
    RemoveSpotFilter(dest, source, 100, 10, 5, 12, 45);
    RemoveSpotFilter(dest, source, 100, 40, 5, 10, 45);
    EXPECT_TRUE(SamePixels(dest, source));

    source.Resize(60, 50, false);
    // A flat plane has no difference between spot and rim, so even full opacity has nothing to
    // correct.
    source.Main->Fill(250.0f);
    source.CopyTo(dest);
    RemoveSpotFilter(dest, source, 100, 10, 5, 50, 45);
    EXPECT_TRUE(SamePixels(dest, source));
}

// The edge pixels of a mask and every selected pixel's rounded distance to
// the nearest of them, written out plainly.
std::vector<int32_t> BruteForceSpotMask(TAMask& mask, int32_t& radius)
{
    // The bounds are taken as they stand, so the caller must have updated them after drawing.
    const TMaskRect b = mask.Bounds;
    std::vector<int32_t> xs(15000), ys(15000);
    const int32_t n = mask.CollectEdgePixels(xs.data(), ys.data(), 15000);
    const int32_t w = b.Right - b.Left + 1;
    const int32_t h = b.Bottom - b.Top + 1;
    std::vector<int32_t> out(static_cast<size_t>(w) * h, 0);
    radius = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Pixels in the box but outside the selection keep the 0 they were created with.
            if (!mask.IsSelected(b.Left + x, b.Top + y)) continue;
            // The start value exceeds any real squared distance. If no edge pixel were collected,
            // its root 30000 would be cut to 4095 below.
            int64_t best = 900000000;
            for (int32_t i = 0; i < n; ++i) {
                // Edge pixels are in image coordinates while x and y count from the corner of the
                // bounds, so the corner is added back.
                const int64_t dx = b.Left + x - xs[i];
                const int64_t dy = b.Top + y - ys[i];
                best = std::min(best, dx * dx + dy * dy);
            }
            // Offsets of 3 and 2 give sqrt(13), about 3.61, and so ring 4. The root of a whole
            // number is never exactly a half, so the rule for rounding ties does not matter.
            out[static_cast<size_t>(y) * w + x] =
                std::min(4095, static_cast<int32_t>(std::nearbyint(std::sqrt(best))));
            radius = std::max(radius, out[static_cast<size_t>(y) * w + x]);
        }
    }
    return out;
}

TEST(SpotMaskFromMask, HoldsEachSelectedPixelsDistanceToTheEdge)
{
    TAImage image;
    image.Resize(100, 80, false);
    SelectBlob(image);
    // No distance can be -1, so a radius that was not written would fail the comparison below.
    int32_t radius = -1;
    const std::unique_ptr<TAMask> spot = SpotMaskFromMask(image.Mask, radius);
    ASSERT_NE(spot, nullptr);
    const TMaskRect b = image.Mask.Bounds;
    ASSERT_EQ(spot->Width(), b.Right - b.Left + 1);
    ASSERT_EQ(spot->Height(), b.Bottom - b.Top + 1);
    int32_t expectedRadius = 0;
    const std::vector<int32_t> expected = BruteForceSpotMask(image.Mask, expectedRadius);
    for (int32_t y = 0; y < spot->Height(); ++y)
        for (int32_t x = 0; x < spot->Width(); ++x)
            ASSERT_EQ(spot->GetValue(x, y), expected[static_cast<size_t>(y) * spot->Width() + x])
                << x << "," << y;
    EXPECT_EQ(radius, expectedRadius);
    // Makes sure the blob is deep enough for the comparison to cover many rings.
    EXPECT_GT(radius, 10);

#if defined(ORVETICA_TEST_OPENCV)
    // OpenCV's exact Euclidean distance to the nearest edge pixel (the only
    // zeros of its input) agrees.
    std::vector<int32_t> xs(15000), ys(15000);
    const int32_t n = image.Mask.CollectEdgePixels(xs.data(), ys.data(), 15000);
    // A cv::Mat is sized and indexed by row first, so y comes before x here and in the lookups
    // below.
    cv::Mat sites(image.Height(), image.Width(), CV_8U, cv::Scalar(255));
    for (int32_t i = 0; i < n; ++i)
        sites.at<uint8_t>(ys[i], xs[i]) = 0;
    cv::Mat distance;
    cv::distanceTransform(sites, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    for (int32_t y = 0; y < spot->Height(); ++y)
        for (int32_t x = 0; x < spot->Width(); ++x)
            if (image.Mask.IsSelected(b.Left + x, b.Top + y)) {
                // No cap at 4095 is needed here, since no distance in a 100 x 80 image comes near
                // it.
                ASSERT_EQ(spot->GetValue(x, y), cvRound(distance.at<float>(b.Top + y, b.Left + x)))
                    << x << "," << y;
            }
#endif
}

TEST(SpotMaskFromMask, GivesNothingWithoutASelection)
{
    TAMask mask;
    mask.SetSize(20, 20);
    int32_t radius = 7;
    // First the mask has no data at all, then it has data but nothing selected. Both give null and
    // leave the caller's radius as it was.
    EXPECT_EQ(SpotMaskFromMask(mask, radius), nullptr);
    mask.Allocate();
    EXPECT_EQ(SpotMaskFromMask(mask, radius), nullptr);
    EXPECT_EQ(radius, 7);
}

TEST(SoftenSpotMaskFilter, ShiftsDeepRingsToTheOuterLevel)
{
    TAImage source, dest;
    source.Resize(100, 80, true);
    SelectBlob(source);
    int32_t radius = 0;
    const std::unique_ptr<TAMask> spot = SpotMaskFromMask(source.Mask, radius);
    const TMaskRect b = source.Mask.Bounds;
    // The spot is darker the deeper a pixel lies: 1000 - 10 d on each plane.
    for (TBWImage* p : {source.Main.get(), source.Red.get(), source.Blue.get()}) {
        PaintPlane(*p, [&](int32_t x, int32_t y) {
            const int32_t d = spot->GetValue(x - b.Left, y - b.Top);
            return 1000 - 10 * d;
        });
    }
    source.CopyTo(dest);
    SoftenSpotMaskFilter(dest, source, 100, spot.get(), radius);
    // If the radius were 20, deep would be 14 and ring 13 the last one measured. It rises from 870
    // to 990, a shift of 120; ring 16 takes the same shift, from 840 to 960, which is 990 - 10 *
    // (16 - 13).
    const int32_t deep = static_cast<int32_t>(std::nearbyint(radius * 0.7));
    for (int32_t y = b.Top; y <= b.Bottom; ++y) {
        for (int32_t x = b.Left; x <= b.Right; ++x) {
            const int32_t d = spot->GetValue(x - b.Left, y - b.Top);
            // Ring 1 is the reference; rings up to 0.7 of the depth reach it,
            // deeper rings move by the shift of the last measured ring.
            const float expected = d <= 1 ? source.Main->GetPixel(x, y)
                                          : (d < deep ? 990.0f : 990.0f - 10.0f * (d - (deep - 1)));
            for (TBWImage* p : {dest.Main.get(), dest.Red.get(), dest.Blue.get()})
                ASSERT_NEAR(p->GetPixel(x, y), expected, 1e-3) << x << "," << y << " ring " << d;
        }
    }
    // Half the opacity, half the shift.
    source.CopyTo(dest);
    // Ring 5 holds 950 and full opacity would bring it to 990, so half of the shift ends at 970.
    SoftenSpotMaskFilter(dest, source, 50, spot.get(), radius);
    int32_t checked = 0;
    for (int32_t y = b.Top; y <= b.Bottom; ++y)
        for (int32_t x = b.Left; x <= b.Right; ++x) {
            const int32_t d = spot->GetValue(x - b.Left, y - b.Top);
            // Rings 0 and 1 do not move, and the deeper rings follow another formula, so neither
            // fits the midpoint checked here.
            if (d < 2 || d >= deep) continue;
            ASSERT_NEAR(dest.Main->GetPixel(x, y), (source.Main->GetPixel(x, y) + 990.0f) / 2.0f, 1e-3);
            ++checked;
        }
    // Guards against the loop having skipped every pixel.
    EXPECT_GT(checked, 100);
}

TEST(SoftenSpotMaskFilter, ASelectionThreePixelsDeepStaysAsItIs)
{
    TAImage source, dest;
    MakeSky(source, 40, 30, false, 100, 20, 5);
    source.Mask.Allocate();
    source.Mask.FillEllipse(10, 10, 14, 14, TAMask::kFull, false);
    source.Mask.UpdateBounds();
    source.CopyTo(dest);
    int32_t radius = 0;
    const std::unique_ptr<TAMask> spot = SpotMaskFromMask(source.Mask, radius);
    // With radius 3, the limit round(3 * 0.7) is 2, so only ring 1, the reference itself, lies
    // below it and there is no shift to apply.
    ASSERT_EQ(radius, 3);
    // Null and 0 make the filter work out the spot mask and radius from the source's selection.
    SoftenSpotMaskFilter(dest, source, 100, nullptr, 0);
    EXPECT_TRUE(SamePixels(dest, source));
}

TEST(SoftenSpotMaskFilter, RebuildsASpotMaskOfAnotherSize)
{
    TAImage source, viaNull, viaWrong;
    MakeSky(source, 100, 80, false, 1000, 10, 9);
    // The selection has to exist before the painting below, which darkens the selected pixels by
    // 300.
    SelectBlob(source);
    PaintPlane(*source.Main, [&](int32_t x, int32_t y) {
        return source.Main->GetPixel(x, y) - (source.Mask.IsSelected(x, y) ? 300 : 0);
    });
    source.CopyTo(viaNull);
    source.CopyTo(viaWrong);
    TAMask wrong;
    // A 3 x 3 mask cannot match the blob's bounds. If the filter used it, or the radius 1 passed
    // with it, the result would differ from the one built from null.
    wrong.SetSize(3, 3);
    wrong.Allocate();
    wrong.Fill(2);
    SoftenSpotMaskFilter(viaNull, source, 100, nullptr, 0);
    SoftenSpotMaskFilter(viaWrong, source, 100, &wrong, 1);
    EXPECT_TRUE(SamePixels(viaNull, viaWrong));
    // Two untouched copies would also be equal, so this shows that the filter really changed the
    // image.
    EXPECT_FALSE(SamePixels(viaNull, source));

    // Without a selection there is nothing to soften.
    source.Mask.FreeData();
    // The earlier call changed viaNull, so it is copied afresh before the check without a
    // selection.
    source.CopyTo(viaNull);
    SoftenSpotMaskFilter(viaNull, source, 100, nullptr, 0);
    EXPECT_TRUE(SamePixels(viaNull, source));
}

} // namespace ov::spot_repair_test
