// Geometry of the document image: flips, shifts and region copies keep the
// colour planes, the selection mask and the world coordinates in step with
// the pixels, alone and in sequences.

#include "base/image/TAImage.h"
#include "core/support/TestNumbers.h"
#include "vcl/EOrvetica.h"

#include "core/base/image/ImageOpsTestSupport.h"
#include "core/base/wcs/WcsTestSolutions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::kArcsec;

using test::AddModerateSip;
using test::LinearSolution;
using test::PaintPlane;
using test::SkyDistanceDeg;

// The width must stay below 1000, or x and y could no longer be separated in PixelCode.
constexpr int32_t kGeoW = 120;
constexpr int32_t kGeoH = 90;
// Pixel codes start at 0, so a negative value cannot be mistaken for a moved pixel.
constexpr float kOutside = -1.0f;
// Every pixel tells where it started: main x + 1000 y, red and blue a
// quarter and a half more. The mask tells it too, in its own code.
float PixelCode(int32_t x, int32_t y)
{
    // The largest code is 89119; it and the added quarter and half are exact in a float, which
    // allows comparisons without tolerance.
    return static_cast<float>(x + 1000 * y);
}

// The 1 keeps a code from being 0, which stands for no selection. The row factor 131 exceeds the
// width of 120, so no two positions share a code, and the largest, 1 + 119 + 131 * 89 = 11779,
// fits into 16 bits.
uint16_t MaskCode(int32_t x, int32_t y)
{
    return static_cast<uint16_t>(1 + x + 131 * y);
}

// Gives the same solution on each call, so ExpectInStep can build the starting one anew. The
// distortion terms make the test stricter: moving the reference pixel alone would not be enough
// after a flip.
TWcsSolution Solution()
{
    TWcsSolution wcs = LinearSolution(45.0, 60.0, 57.3, 41.1, 3.0, 25.0);
    AddModerateSip(wcs, false);
    return wcs;
}

// A colour image whose pixels and mask carry their positions, with a solution.
std::unique_ptr<TAImage> TrackedImage()
{
    auto image = std::make_unique<TAImage>();
    image->Resize(kGeoW, kGeoH, true);
    // Set before an operation runs, so that pixels brought in from beyond the edge can be
    // recognized.
    image->SetOutOfRangeValue(kOutside);
    PaintPlane(*image->Main, PixelCode);
    PaintPlane(*image->Red, [](int32_t x, int32_t y) { return PixelCode(x, y) + 0.25f; });
    PaintPlane(*image->Blue, [](int32_t x, int32_t y) { return PixelCode(x, y) + 0.5f; });
    image->Mask.Allocate();
    for (int32_t y = 0; y < kGeoH; ++y)
        for (int32_t x = 0; x < kGeoW; ++x)
            image->Mask.SetValue(x, y, MaskCode(x, y));
    // The bounds are not kept up by SetValue here but computed once the values are in place.
    image->Mask.UpdateBounds();
    image->Wcs = Solution();
    image->HasWcs = true;
    return image;
}

// Each pixel of Image that holds a moved pixel came from the position its
// value names: the colour planes moved with it, the mask (when it follows)
// holds that position's value, and the solution puts the pixel on the sky
// where the first solution put that position. Pixels from outside hold
// kOutside and, when the mask follows, no selection. The mask's bounds are up
// to date.
void ExpectInStep(TAImage& image, bool maskFollows, const std::string& what)
{
    // The image under test has had its own solution changed, so the sky positions are compared
    // with a fresh copy of the first one.
    const TWcsSolution original = Solution();
    ASSERT_TRUE(image.IsColor()) << what;
    ASSERT_TRUE(image.HasWcs) << what;
    int32_t moved = 0;
    double worstSky = 0.0;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const float v = image.Main->GetPixel(x, y);
            if (v == kOutside) {
                EXPECT_EQ(image.Red->GetPixel(x, y), kOutside) << what;
                if (maskFollows) {
                    EXPECT_EQ(image.Mask.GetValue(x, y), 0) << what;
                }
                continue;
            }
            ++moved;
            // 33040 splits into row 33 and column 40. The assertion after the split rejects
            // blended values: 33039.5 would be cut to 33039 and no longer match.
            const int32_t oy = static_cast<int32_t>(v) / 1000;
            const int32_t ox = static_cast<int32_t>(v) % 1000;
            ASSERT_EQ(PixelCode(ox, oy), v) << what;
            EXPECT_EQ(image.Red->GetPixel(x, y), v + 0.25f) << what;
            EXPECT_EQ(image.Blue->GetPixel(x, y), v + 0.5f) << what;
            if (maskFollows) {
                EXPECT_EQ(image.Mask.GetValue(x, y), MaskCode(ox, oy)) << what << " " << x << "," << y;
            }
            // The moved pixel is converted with the current solution, its origin with the first
            // one; both must point at the same spot on the sky.
            double ra, dec, ora, odec;
            image.PixelToSkyDeg(x, y, ra, dec);
            original.PixelToSkyDeg(ox, oy, ora, odec);
            worstSky = std::fmax(worstSky, SkyDistanceDeg(ra, dec, ora, odec));
        }
    }
    // Without this an image holding nothing but outside pixels would pass the loop.
    EXPECT_GT(moved, image.PixelCount() / 4) << what;
    EXPECT_LT(worstSky, 1e-6 * kArcsec) << what;
    if (maskFollows && image.Mask.IsAllocated()) {
        EXPECT_TRUE(image.Mask.BoundsValid) << what;
        // Copied before UpdateBounds overwrites the bounds, so that what the operation left can be
        // compared with a full recount.
        const TMaskRect kept = image.Mask.Bounds;
        image.Mask.UpdateBounds();
        EXPECT_EQ(kept.Left, image.Mask.Bounds.Left) << what;
        EXPECT_EQ(kept.Right, image.Mask.Bounds.Right) << what;
        EXPECT_EQ(kept.Top, image.Mask.Bounds.Top) << what;
        EXPECT_EQ(kept.Bottom, image.Mask.Bounds.Bottom) << what;
    }
}

using TStep = std::function<void(std::unique_ptr<TAImage>&)>;

// The first flag lets the solution follow, the second the mask; both are needed for ExpectInStep
// with a following mask.
TStep FlipH()
{
    return [](std::unique_ptr<TAImage>& image) { image->FlipHorizontal(true, true); };
}

TStep FlipV()
{
    return [](std::unique_ptr<TAImage>& image) { image->FlipVertical(true, true); };
}

// A region of W x H from (X0, Y0) into a new mono image, which becomes colour.
TStep Region(int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    // The step receives the pointer by reference because it replaces the image and does not change
    // it in place. The numbers are captured by value, since the step runs after Region has
    // returned.
    return [=](std::unique_ptr<TAImage>& image) {
        auto target = std::make_unique<TAImage>();
        target->Resize(w, h, false);
        // The target was not given kOutside here, so the later check of the outside pixels also
        // shows that the copy brings this value along.
        image->CopyRegionTo(*target, x0, y0, true);
        EXPECT_TRUE(target->HasSize(w, h));
        // The old image is released here, after its pixels have been copied.
        image = std::move(target);
    };
}

TEST(ImageGeometry, FlipsAndRegionCopiesKeepPixelsMaskAndSolutionInStep)
{
    // In the sequence with two regions, result pixel (0, 0) is (3, 4) of the flipped region, row
    // 49 - 4 = 45 before the flip, and so (33, 65) of the first image with value 65033. The
    // regions at a negative start also bring in outside pixels.
    const struct
    {
        const char* name;
        std::vector<TStep> steps;
    } sequences[] = {
        {"flip left-right", {FlipH()}},
        {"flip top-bottom", {FlipV()}},
        {"both flips", {FlipH(), FlipV()}},
        {"flip twice", {FlipH(), FlipH()}},
        {"region inside", {Region(10, 5, 50, 40)}},
        {"flip, region over a corner, flip", {FlipV(), Region(-5, 70, 30, 30), FlipH()}},
        {"region, flip, region of the region", {Region(30, 20, 60, 50), FlipV(), Region(3, 4, 20, 25)}},
        {"region wider than the image", {Region(-10, -3, kGeoW + 20, kGeoH + 6), FlipH()}},
    };
    for (const auto& s : sequences) {
        // Each sequence needs a fresh image, because ExpectInStep compares with the untouched
        // starting state.
        auto image = TrackedImage();
        for (const TStep& step : s.steps)
            step(image);
        ExpectInStep(*image, true, s.name);
    }
}

TEST(ImageGeometry, FlipsRecomputeTheMaskBounds)
{
    TAImage image;
    image.Resize(20, 10, false);
    image.Mask.Allocate();
    for (int32_t y = 3; y <= 4; ++y)
        for (int32_t x = 2; x <= 5; ++x)
            image.Mask.SetValue(x, y, TAMask::kFull);
    image.Mask.UpdateBounds();

    image.FlipHorizontal(false, true);
    ASSERT_TRUE(image.Mask.BoundsValid);
    // With 20 columns, column x goes to 19 - x, so 2 to 5 become 14 to 17. Left and right swap
    // roles, which is why the bounds cannot just be kept.
    EXPECT_EQ(image.Mask.Bounds.Left, 14);
    EXPECT_EQ(image.Mask.Bounds.Right, 17);
    EXPECT_EQ(image.Mask.Bounds.Top, 3);
    EXPECT_EQ(image.Mask.Bounds.Bottom, 4);
    EXPECT_EQ(image.Mask.GetValue(14, 3), TAMask::kFull);
    // Column 5 was selected before the flip, so a mask that was copied but not cleared would show
    // here.
    EXPECT_EQ(image.Mask.GetValue(5, 3), 0);

    image.FlipVertical(false, true);
    ASSERT_TRUE(image.Mask.BoundsValid);
    EXPECT_EQ(image.Mask.Bounds.Left, 14);
    EXPECT_EQ(image.Mask.Bounds.Right, 17);
    // With 10 rows, 3 and 4 become 6 and 5; the columns stay where the first flip put them.
    EXPECT_EQ(image.Mask.Bounds.Top, 5);
    EXPECT_EQ(image.Mask.Bounds.Bottom, 6);
}

TEST(ImageGeometry, FlipsLeaveWhatTheyAreNotAskedToMove)
{
    for (bool vertical : {false, true}) {
        auto image = TrackedImage();
        const TWcsSolution before = image->Wcs;
        if (vertical)
            image->FlipVertical(false, false);
        else
            image->FlipHorizontal(false, false);
        const int32_t x = 7, y = 11;
        // A pixel's new place is mirrored along one axis: (7, 11) goes to (112, 11) or to (7, 78).
        const int32_t fx = vertical ? x : kGeoW - 1 - x;
        const int32_t fy = vertical ? kGeoH - 1 - y : y;
        EXPECT_EQ(image->Main->GetPixel(fx, fy), PixelCode(x, y));
        EXPECT_EQ(image->Blue->GetPixel(fx, fy), PixelCode(x, y) + 0.5f);
        // The mask is read at the old position, unlike the planes above, because it was told to
        // stay.
        EXPECT_EQ(image->Mask.GetValue(x, y), MaskCode(x, y));
        EXPECT_TRUE(image->HasWcs);
        EXPECT_EQ(image->Wcs.CRPIX1, before.CRPIX1);
        EXPECT_EQ(image->Wcs.CRPIX2, before.CRPIX2);
        EXPECT_EQ(image->Wcs.CD11, before.CD11);
        EXPECT_EQ(image->Wcs.CD22, before.CD22);
    }

    // Without a selection the mask stays without values; without a solution
    // the placeholder is not touched.
    TAImage plain;
    plain.Resize(30, 20, false);
    // Even an image without a solution has values in Wcs; they are kept to show that the flips
    // pass over them.
    const TWcsSolution placeholder = plain.Wcs;
    plain.FlipHorizontal(true, true);
    plain.FlipVertical(true, true);
    EXPECT_FALSE(plain.Mask.IsAllocated());
    EXPECT_FALSE(plain.HasWcs);
    EXPECT_EQ(plain.Wcs.CRPIX1, placeholder.CRPIX1);
    EXPECT_EQ(plain.Wcs.CRPIX2, placeholder.CRPIX2);
}

TEST(ImageGeometry, ShiftsMoveThePixelsAndTheSolutionButNotTheMask)
{
    // ExpectInStep needs unblended pixel values, so the cases either use whole numbers or ask for
    // rounding. It compares pixels with the solution and not with the amounts, so the case with
    // halves demands the same rounding for both without fixing its direction.
    const struct
    {
        double dx, dy;
        bool whole;
    } cases[] = {
        {3.0, -2.0, false},
        {-17.0, 5.0, true},
        // Whole rounds the amounts; the solution follows the rounded ones.
        {2.6, -1.4, true},
        {-0.5, 2.5, true},
    };
    for (const auto& c : cases) {
        auto image = TrackedImage();
        image->Shift(c.dx, c.dy, c.whole, true);
        const std::string what = std::to_string(c.dx) + ", " + std::to_string(c.dy);
        // The mask is left out of this check because a shift does not move it; the loop below
        // samples that it still has its old codes.
        ExpectInStep(*image, false, what);
        for (int32_t y = 0; y < kGeoH; y += 7)
            for (int32_t x = 0; x < kGeoW; x += 5)
                ASSERT_EQ(image->Mask.GetValue(x, y), MaskCode(x, y)) << what;
    }
}

TEST(ImageGeometry, FractionalShiftMovesTheSolutionByTheFraction)
{
    auto image = TrackedImage();
    image->Shift(0.5, 0.0, false, true);
    // Each pixel is the mean of its left neighbour and itself: the value of
    // the position half a pixel to the left, where the sky now is as well.
    const TWcsSolution original = Solution();
    // Column 0 is not used, as its left neighbour lies outside the image.
    for (const TPoint p : {TPoint{1, 0}, TPoint{40, 33}, TPoint{kGeoW - 1, kGeoH - 1}}) {
        // At (40, 33) the mean of 33039 and 33040 is 33039.5.
        EXPECT_EQ(image->Main->GetPixel(p.x, p.y), PixelCode(p.x, p.y) - 0.5f);
        double ra, dec, ora, odec;
        image->PixelToSkyDeg(p.x, p.y, ra, dec);
        original.PixelToSkyDeg(p.x - 0.5, p.y, ora, odec);
        EXPECT_LT(SkyDistanceDeg(ra, dec, ora, odec), 1e-6 * kArcsec);
    }
}

TEST(ImageGeometry, ShiftWithoutSolutionUpdateOrWithUnusableAmounts)
{
    auto image = TrackedImage();
    const TWcsSolution before = image->Wcs;
    image->Shift(4.0, 1.0, false, false);
    // A shift of (4, 1) moves content right and down, so (10, 10) now shows what was at (6, 9).
    EXPECT_EQ(image->Main->GetPixel(10, 10), PixelCode(6, 9));
    EXPECT_EQ(image->Wcs.CRPIX1, before.CRPIX1);

    auto same = TrackedImage();
    // One signature covers the whole series: the four calls with NaN or infinity run on the same
    // image, and a change by one of them would remain visible at the end.
    const uint32_t signature = same->ContentSignature();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        same->Shift(bad, 1.0, false, true);
        same->Shift(1.0, bad, true, true);
    }
    EXPECT_EQ(same->ContentSignature(), signature);
    EXPECT_EQ(same->Main->GetPixel(10, 10), PixelCode(10, 10));
    EXPECT_TRUE(same->HasWcs);
    EXPECT_EQ(same->Wcs.CRPIX1, before.CRPIX1);
    EXPECT_EQ(same->Wcs.CRPIX2, before.CRPIX2);
}

TEST(ImageGeometry, HalfPixelShiftLeavesTheSolution)
{
    for (bool positive : {true, false}) {
        auto image = TrackedImage();
        const double d = positive ? 0.5 : -0.5;
        // The planes are cloned before the image is shifted, so that they start from the same
        // pixels.
        auto main = image->Main->Clone();
        auto red = image->Red->Clone();
        // The clones need the same outside value, or the edge pixels would differ from those of
        // the image.
        main->OutValue = kOutside;
        red->OutValue = kOutside;
        main->Shift(d, d, false);
        red->Shift(d, d, false);
        const TWcsSolution before = image->Wcs;
        // The pixels must match a plain shift by d along both axes, yet the reference pixel stays,
        // unlike with Shift and its solution flag.
        image->ShiftHalfPixel(positive);
        EXPECT_TRUE(image->Main->SameContent(*main));
        EXPECT_TRUE(image->Red->SameContent(*red));
        EXPECT_TRUE(image->HasWcs);
        EXPECT_EQ(image->Wcs.CRPIX1, before.CRPIX1);
        EXPECT_EQ(image->Wcs.CRPIX2, before.CRPIX2);
    }
}

TEST(ImageGeometry, RegionCopyTakesTheColourStateAndKeepsItsSize)
{
    auto source = TrackedImage();
    // The source becomes mono while the target starts with colour, so the copy has to remove the
    // target's colour planes.
    source->DropColorPlanes();
    TAImage target;
    target.Resize(8, 6, true);
    source->CopyRegionTo(target, 4, 2, false);
    EXPECT_FALSE(target.IsColor());
    EXPECT_TRUE(target.HasSize(8, 6));
    EXPECT_EQ(target.Main->GetPixel(0, 0), PixelCode(4, 2));
    // The target size of 8 x 6 decides how much is copied: its last pixel (7, 5) comes from (4 +
    // 7, 2 + 5).
    EXPECT_EQ(target.Main->GetPixel(7, 5), PixelCode(11, 7));

    // Copying into itself changes nothing.
    const uint32_t signature = source->ContentSignature();
    source->CopyRegionTo(*source, 3, 3, true);
    EXPECT_EQ(source->ContentSignature(), signature);
    EXPECT_EQ(source->Main->GetPixel(0, 0), PixelCode(0, 0));
}

TEST(ImageGeometry, RegionCopyTakesSolutionAndCalibrationOnlyWhenAsked)
{
    auto source = TrackedImage();
    // The calibration fields get values unlike those of a fresh image, so that the copies with and
    // without the flag can be told apart.
    source->HasPhotometry = true;
    source->PPoly0 = 21.5;
    source->PPoly1 = -1.0857;
    source->FloatData = true;

    TAImage without;
    without.Resize(10, 10, true);
    source->CopyRegionTo(without, 5, 5, false);
    EXPECT_FALSE(without.HasWcs);
    EXPECT_FALSE(without.HasPhotometry);
    EXPECT_FALSE(without.FloatData);

    TAImage with;
    with.Resize(10, 10, true);
    source->CopyRegionTo(with, 5, 5, true);
    EXPECT_TRUE(with.HasWcs);
    EXPECT_TRUE(with.HasPhotometry);
    EXPECT_EQ(with.PPoly0, 21.5);
    EXPECT_EQ(with.PPoly1, -1.0857);
    EXPECT_TRUE(with.FloatData);
    // The region starts at column 5, so the reference pixel moves 5 to the left to stay on the
    // same sky position.
    EXPECT_NEAR(with.Wcs.CRPIX1, source->Wcs.CRPIX1 - 5, 1e-9);

    // A source without a solution leaves the target's own.
    source->HasWcs = false;
    TAImage own;
    own.Resize(10, 10, true);
    // The reference pixel at 4 would become -1 if the region's offset were applied to the target's
    // own solution.
    own.Wcs = LinearSolution(10.0, 20.0, 4.0, 4.0, 1.0, 0.0);
    own.HasWcs = true;
    source->CopyRegionTo(own, 5, 5, true);
    EXPECT_TRUE(own.HasWcs);
    EXPECT_EQ(own.Wcs.CRPIX1, 4.0);
}

TEST(ImageGeometry, RegionCopyWithoutSelectionLeavesTheTargetMask)
{
    auto source = TrackedImage();
    // A source without mask values has nothing to hand over, and the copy must not take that as an
    // empty selection.
    source->Mask.FreeData();
    TAImage target;
    target.Resize(10, 10, true);
    target.Mask.Allocate();
    target.Mask.SetValue(2, 2, 777);
    source->CopyRegionTo(target, 0, 0, true);
    EXPECT_EQ(target.Mask.GetValue(2, 2), 777);

    // A target without a mask does not get one allocated either.
    TAImage fresh;
    fresh.Resize(10, 10, true);
    source->CopyRegionTo(fresh, 0, 0, true);
    EXPECT_FALSE(fresh.Mask.IsAllocated());
}

TEST(ImageGeometry, RegionCopyRaisesWhenTheTargetCannotTakeTheColourState)
{
    auto source = TrackedImage();
    TAImage target;
    // The target is mono and the source has colour, so the copy must create planes first. With the
    // memory flag set it raises an error and does not hand back a result without colour.
    target.Resize(10, 10, false);
    target.OutOfMemory = true; // an earlier size change failed
    EXPECT_THROW(source->CopyRegionTo(target, 0, 0, true), EOrvetica);
}

} // namespace
} // namespace ov
