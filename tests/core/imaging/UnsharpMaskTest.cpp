/*
 * Compares two sharpening filters, bit for bit, with their formulas written out over separately
 * computed Gaussian blurs. Both add a weighted difference between the source and its blur:
 * UnsharpMaskFilter at one scale with a weaker dark side, MultiscaleHighpassFilter at four scales
 * with a weight each. The expected values follow the same order of float operations, because the
 * comparisons allow no rounding difference.
 */
#include "imaging/UnsharpMask.h"

#include "base/image/TAImage.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/GaussFilter.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// The blur of every plane of Source, as the filters take it.
std::unique_ptr<TAImage> Blurred(const TAImage& source, double sigma)
{
    // The new image only has to match in size and planes, since the blur fills it. The caller owns
    // the result.
    std::unique_ptr<TAImage> blur = source.CreateLike(false, false);
    GaussFilterWithoutMask(*blur, source, sigma, 0.0);
    return blur;
}

TEST(UnsharpMaskFilter, CoefficientZeroReturnsTheSource)
{
    TAImage image;
    test::MakeBlank(image, 40, 30, true);
    FillRandom(image, 1);
    const std::unique_ptr<TAImage> before = image.CreateLike(true, false);
    // A null source makes the image its own source, so the copy for the comparison is taken first.
    UnsharpMaskFilter(image, nullptr, 2.0, 0.0, 0.3);
    EXPECT_TRUE(SamePixels(image, *before));
}

// Adaptive 1 keeps the pixels darker than their blur and sharpens the
// brighter ones by the coefficient; adaptive 0 sharpens both sides.
TEST(UnsharpMaskFilter, AdaptiveWeakensOnlyTheDarkSide)
{
    TAImage source;
    test::MakeBlank(source, 50, 40, true);
    FillRandom(source, 2);
    const std::unique_ptr<TAImage> blur = Blurred(source, 1.5);
    for (const double adaptive : {0.0, 1.0, 0.25}) {
        TAImage dest;
        test::MakeBlank(dest, 50, 40, true);
        UnsharpMaskFilter(dest, &source, 1.5, 0.8, adaptive);
        // For a pixel of 100 with a blur of 110 and coefficient 0.8, adaptive 0 gives 92, 0.25
        // gives 100 - 0.8 * 7.5 = 94 and 1 leaves 100. A pixel of 110 over a blur of 100 becomes
        // 118 in each case.
        const float k = static_cast<float>(1.0 - adaptive);
        for (const auto plane : {&TAImage::Main, &TAImage::Red, &TAImage::Blue}) {
            const TBWImage &s = *(source.*plane), &b = *(blur.get()->*plane), &d = *(dest.*plane);
            for (int32_t i = 0; i < s.Count; ++i) {
                float diff = s.Data[i] - b.Data[i];
                if (diff < 0) diff *= k;
                ASSERT_EQ(d.Data[i], s.Data[i] + 0.8f * diff) << adaptive << " at " << i;
                if (adaptive == 1.0 && s.Data[i] < b.Data[i]) {
                    ASSERT_EQ(d.Data[i], s.Data[i]);
                }
            }
        }
    }
}

TEST(UnsharpMaskFilter, OutsideTheSelectionTheImageIsTheSource)
{
    TAImage image;
    test::MakeBlank(image, 40, 30, false);
    FillRandom(image, 3);
    const std::unique_ptr<TAImage> before = image.CreateLike(true, false);
    TAImage sharp;
    test::MakeBlank(sharp, 40, 30, false);
    // The reference is sharpened without a selection. Selected pixels must equal it even at the
    // selection's edge, so the blur has to read unselected neighbours as well.
    UnsharpMaskFilter(sharp, before.get(), 2.0, 1.0, 0.0);
    image.Mask.Allocate();
    for (int32_t y = 5; y < 15; ++y) {
        for (int32_t x = 0; x < 40; ++x)
            image.Mask.SetValue(x, y, x < 20 ? 65535 : 0);
    }
    // The mask was changed value by value, so its stored bounds are marked stale for the filter to
    // find them again.
    image.Mask.BoundsValid = false;
    UnsharpMaskFilter(image, nullptr, 2.0, 1.0, 0.0);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const bool selected = y >= 5 && y < 15 && x < 20;
            ASSERT_EQ(image.GetPixel(x, y), (selected ? sharp : *before).GetPixel(x, y)) << x << ", " << y;
        }
    }
}

TEST(MultiscaleHighpassFilter, AddsTheHighPassOfEveryWeightedScale)
{
    TAImage source;
    test::MakeBlank(source, 60, 45, true);
    FillRandom(source, 4);
    // The four scales are fixed inside the filter, each twice the one before; the caller chooses
    // only their weights.
    const double sigmas[4] = {0.9, 1.8, 3.6, 7.2};
    struct TCase
    {
        double W[4];
    };
    // The cases are one scale alone, no scale at all, which must return the source, and a mix with
    // a negative weight, which softens its scale.
    for (const TCase& c : {TCase{{1, 0, 0, 0}}, TCase{{0, 0, 0, 0}}, TCase{{0.5, -0.25, 0, 2}}}) {
        TAImage dest;
        test::MakeBlank(dest, 60, 45, true);
        MultiscaleHighpassFilter(dest, &source, c.W[0], c.W[1], c.W[2], c.W[3]);
        TAImage want;
        test::MakeBlank(want, 60, 45, true);
        source.CopyPixelsTo(want);
        for (int s = 0; s < 4; ++s) {
            if (c.W[s] == 0) continue;
            // Each scale blurs the source and not the sum so far, so the scales do not act on one
            // another. The sum still runs from the finest to the coarsest, as float addition
            // depends on the order.
            const std::unique_ptr<TAImage> blur = Blurred(source, sigmas[s]);
            const float w = static_cast<float>(c.W[s]);
            for (const auto plane : {&TAImage::Main, &TAImage::Red, &TAImage::Blue}) {
                TBWImage& p = *(want.*plane);
                const TBWImage &sp = *(source.*plane), &bp = *(blur.get()->*plane);
                for (int32_t i = 0; i < p.Count; ++i)
                    p.Data[i] = p.Data[i] + (sp.Data[i] - bp.Data[i]) * w;
            }
        }
        EXPECT_TRUE(SamePixels(dest, want)) << c.W[0] << " " << c.W[1] << " " << c.W[2] << " " << c.W[3];
    }
}

TEST(MultiscaleHighpassFilter, BlurredPlanesThatCannotBeHadRaiseAndChangeNothing)
{
    TAImage source, dest;
    test::MakeBlank(source, 100, 100, false);
    FillRandom(source, 5);
    test::MakeBlank(dest, 100, 100, false);
    const std::unique_ptr<TAImage> before = dest.CreateLike(true, false);
    {
        // The images and the reference copy are made before the gate, and the inner block lifts it
        // again before the comparison.
        const test::AllocationGate refuse(5000, -1);
        try {
            // Four non-zero weights make blurred planes necessary; failing to get them must leave
            // no partly sharpened destination.
            MultiscaleHighpassFilter(dest, &source, 1, 1, 1, 1);
            FAIL() << "no exception";
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Out of memory");
        }
    }
    EXPECT_TRUE(SamePixels(dest, *before));
}

} // namespace
} // namespace ov
