/*
 * Checks how source pixels are laid onto a grid twice as fine, with a weight plane beside the
 * values. A fine place X samples source position X / 2 plus the shift and receives a share that
 * falls with the distance to the nearest pixel centre; values are written anew on each run, while
 * weights add up. DrizzleWeights gives such shares for the four places of a 2 x 2 cell, and
 * BalanceQuadrants evens out an image by four cell weights.
 */
#include "imaging/Drizzle.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/ImageShift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

struct TDrop
{
    TAImage Source;
    TAImage Dest;
    TBWImage Weights;
    TDrop(int32_t w, int32_t h, bool color)
    {
        test::MakeBlank(Source, w, h, color);
        FillRandom(Source, 1);
        test::MakeBlank(Dest, 2 * w, 2 * h, color);
        Weights.SetSize(2 * w, 2 * h);
        // The weights have to start at 0 because each run adds to them.
        Weights.Fill(0.0f);
    }
};

TEST(Drizzle, WithoutShiftFillsTheEvenPlacesFourTimesOver)
{
    TDrop d(6, 5, true);
    d.Dest.Drizzle(d.Source, &d.Weights, 0.0f, 0.0f, 0.0f, 1.0f, false);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            // With no shift only even places hit a pixel centre. Each value is four times the
            // source, so the mean over a 2 x 2 cell equals the source pixel.
            const bool even = x % 2 == 0 && y % 2 == 0;
            EXPECT_EQ(d.Dest.Main->GetPixel(x, y), even ? 4 * d.Source.Main->GetPixel(x / 2, y / 2) : 0.0f);
            EXPECT_EQ(d.Dest.Blue->GetPixel(x, y), even ? 4 * d.Source.Blue->GetPixel(x / 2, y / 2) : 0.0f);
            // Fine column 11 lies at source column 5.5, which rounds to the
            // even 6 outside the source (row 9 at 4.5 rounds to 4 inside).
            const float weight = even || x == 11 ? 0.25f : 0.0f;
            EXPECT_EQ(d.Weights.GetPixel(x, y), weight) << x << ", " << y;
        }
}

TEST(Drizzle, AHalfPixelShiftFillsTheOddColumnsAndAddsWeights)
{
    TDrop d(6, 5, false);
    // Fine column 3 lies at 3 / 2 - 0.5 = 1, exactly on a source column, whereas column 2 lies at
    // 0.5, halfway between two, where the share is 0.
    d.Dest.Drizzle(d.Source, &d.Weights, -0.5f, 0.0f, 0.0f, 1.0f, false);
    // Fine column 2i + 1 lies on source column i; row 2j on row j.
    EXPECT_EQ(d.Dest.Main->GetPixel(3, 4), 4 * d.Source.Main->GetPixel(1, 2));
    EXPECT_EQ(d.Dest.Main->GetPixel(2, 4), 0.0f);
    EXPECT_EQ(d.Weights.GetPixel(3, 4), 0.25f);
    // The weights accumulate over frames; the values do not.
    d.Dest.Drizzle(d.Source, &d.Weights, -0.5f, 0.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(d.Weights.GetPixel(3, 4), 0.5f);
    EXPECT_EQ(d.Dest.Main->GetPixel(3, 4), 4 * d.Source.Main->GetPixel(1, 2));
    float cells[4] = {};
    DrizzleWeights(0.5, 0.0, cells);
    EXPECT_EQ(cells[0], 0.0f);
    EXPECT_EQ(cells[1], 1.0f);
    EXPECT_EQ(cells[2], 0.0f);
    EXPECT_EQ(cells[3], 0.0f);
}

TEST(Drizzle, PlacesOutsideTheSourceWeighAQuarterUnlessTold)
{
    for (const bool outside : {false, true}) {
        TDrop d(6, 5, false);
        // Shifted by three source pixels: the last fine columns miss it.
        d.Dest.Drizzle(d.Source, &d.Weights, 3.0f, 0.0f, 0.0f, 1.0f, outside);
        // Fine column 10 lies at 10 / 2 + 3 = 8, beyond the last source column 5; column 4 lies at
        // 5 and is still filled.
        EXPECT_EQ(d.Dest.Main->GetPixel(10, 0), 0.0f);
        EXPECT_EQ(d.Weights.GetPixel(10, 0), outside ? 0.0f : 0.25f);
        EXPECT_EQ(d.Dest.Main->GetPixel(4, 0), 4 * d.Source.Main->GetPixel(5, 0));
    }
}

TEST(Drizzle, TheTentFallsOffWithTheDistanceToThePixelCentre)
{
    TBWImage source, dest, weights;
    source.SetSize(4, 4);
    source.Fill(10.0f);
    dest.SetSize(8, 8);
    weights.SetSize(8, 8);
    weights.Fill(0.0f);
    DrizzleNewBW(dest, source, &weights, 0.2f, 0.1f, 0.0f, 1.0f, true);
    // Fine (2, 2) sits at source (1.2, 1.1): (0.3 * 0.4) of the pixel.
    EXPECT_NEAR(weights.GetPixel(2, 2), 0.3f * 0.4f, 1e-6f);
    // The value is 16 times the weight times the source, 16 * 0.12 * 10 = 19.2; a direct hit
    // weighs 0.25 and so gives the factor 4.
    EXPECT_NEAR(dest.GetPixel(2, 2), 10.0f * 16 * 0.3f * 0.4f, 1e-4f);
}

TEST(DrizzleWeights, WrapsNegativeShiftsAndFoldsTheFraction)
{
    struct TCase
    {
        double dx, dy;
        float a0, a1, a2, a3;
    };
    // A shift of -0.25 wraps to 0.75, which leaves even and odd columns alike 0.25 from the
    // nearest centre, so each gets half.
    for (const TCase& t : {TCase{-0.25, 0.0, 0.5f, 0.5f, 0.0f, 0.0f}, TCase{0.0, 0.0, 1.0f, 0.0f, 0.0f, 0.0f},
                           TCase{1.5, 2.5, 0.0f, 0.0f, 0.0f, 1.0f}, TCase{0.75, -3.0, 0.5f, 0.5f, 0.0f, 0.0f},
                           TCase{-1e12 - 0.5, 0.0, 0.0f, 1.0f, 0.0f, 0.0f}}) {
        float cells[4] = {};
        DrizzleWeights(t.dx, t.dy, cells);
        EXPECT_NEAR(cells[0], t.a0, 1e-6f) << t.dx;
        EXPECT_NEAR(cells[1], t.a1, 1e-6f) << t.dx;
        EXPECT_NEAR(cells[2], t.a2, 1e-6f) << t.dx;
        EXPECT_NEAR(cells[3], t.a3, 1e-6f) << t.dx;
    }
    float cells[4] = {1, 2, 3, 4};
    // Shifts that are not finite leave the cells untouched.
    DrizzleWeights(std::numeric_limits<double>::infinity(), 0.0, cells);
    DrizzleWeights(0.0, std::numeric_limits<double>::quiet_NaN(), cells);
    EXPECT_EQ(cells[3], 4.0f);
}

TEST(BalanceQuadrants, GivesTheFourCellPlacesOneLevel)
{
    TAImage image;
    test::MakeBlank(image, 4, 4, true);
    image.Main->Fill(1.0f);
    image.Red->Fill(2.0f);
    image.Blue->Fill(3.0f);
    const float cells[4] = {4, 4, 4, 0};
    image.BalanceQuadrants(cells);
    // Mean 3: the empty place takes 3 / 0.3 = 10, the others 3 / 4.
    EXPECT_NEAR(image.Main->GetPixel(0, 0), 0.75f, 1e-6f);
    EXPECT_NEAR(image.Main->GetPixel(1, 2), 0.75f, 1e-6f);
    EXPECT_NEAR(image.Main->GetPixel(2, 1), 0.75f, 1e-6f);
    EXPECT_NEAR(image.Main->GetPixel(3, 3), 10.0f, 1e-5f);
    EXPECT_NEAR(image.Blue->GetPixel(1, 1), 30.0f, 1e-4f);
    TAImage before;
    image.CopyTo(before);
    // When all weights are 0 there is no mean to level to, and the image stays as it is.
    const float none[4] = {0, 0, 0, 0};
    image.BalanceQuadrants(none);
    EXPECT_TRUE(SamePixels(image, before));
}

TEST(Upsample2x, SpreadsThePixelsThenShiftsTheFineGrid)
{
    TAImage source, dest, expected;
    test::MakeBlank(source, 7, 5, true);
    FillRandom(source, 2);
    test::MakeBlank(dest, 14, 10, true);
    dest.Upsample2x(source, 0.0, 0.0);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 14; ++x)
            ASSERT_EQ(dest.Red->GetPixel(x, y),
                      (x % 2 == 0 && y % 2 == 0) ? 4 * source.Red->GetPixel(x / 2, y / 2) : 0.0f);
    dest.CopyTo(expected);
    dest.Upsample2x(source, 0.3, -0.25);
    // The shift is given in source pixels and doubles on the fine grid: 0.3 becomes 0.6 and -0.25
    // becomes -0.5.
    ShiftSelf(expected, 0.6, -0.5, false, false);
    EXPECT_TRUE(SamePixels(dest, expected));
}

TEST(UpsampleSparse, TheFastFormEqualsThePlainOne)
{
    TBWImage source, fast, plain;
    source.SetSize(9, 6);
    FillRandom(source, 3);
    // 17 x 13 is not twice 9 x 6: one column is cut off and one row added, so the two forms have
    // to agree at the edges as well.
    for (const auto& [w, h] : {std::pair{18, 12}, std::pair{17, 13}}) {
        fast.SetSize(w, h);
        plain.SetSize(w, h);
        fast.UpsampleSparseFast(source);
        plain.UpsampleSparse(source);
        EXPECT_TRUE(SamePixels(fast, plain)) << w;
    }
}

} // namespace
} // namespace ov
