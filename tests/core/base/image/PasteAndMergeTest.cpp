/*
 * Checks the arithmetic that combines two images pixel by pixel: merging with an operator, pasting
 * a smaller source onto a background, pasting into a rectangle, and blending. The planes are
 * mostly filled with one constant or with a formula of x and y, so an expected pixel can be worked
 * out by hand. Several tests first fill the destination with a marker such as -1, which shows
 * whether a pixel was written or left alone. Selections are written straight into a mask after
 * Allocate, and where the mask belongs to an image its BoundsValid flag is then cleared.
 */
#include "base/image/PasteAndMerge.h"
#include "core/support/PlaneTestSupport.h"

#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ov {
namespace {

using test::Pixels;

using test::FillPlaneWith;
using test::MakeBlank;
using test::PaintPlane;

// A mono image whose pixel (x, y) is 10 x + y + 1.
void MakeRamp(TAImage& image, int32_t w, int32_t h)
{
    image.Resize(w, h, false);
    // On 3 x 3 pixels this gives 1, 2, 3, 11, 12, 13, 21, 22 and 23, so no two pixels are equal
    // and a value read from the wrong place shows.
    PaintPlane(*image.Main, [](int32_t x, int32_t y) { return 10 * x + y + 1; });
}

// Three blank images of one size: the destination of a two-image
// operation and its operands A and B (B mono unless ColorB).
struct TThree
{
    TAImage Dest;
    TAImage A;
    TAImage B;
    TThree(int32_t w, int32_t h, bool color, bool colorB = false)
    {
        MakeBlank(Dest, w, h, color);
        MakeBlank(A, w, h, color);
        MakeBlank(B, w, h, colorB);
    }
};

// --- Merge ---

struct TMergeCase
{
    int32_t Op;
    // T fills plane A and U fills plane B, so Expected holds for the whole destination.
    float T;
    float U;
    float Expected;
};

class MergeOperators : public ::testing::TestWithParam<TMergeCase>
{
};

TEST_P(MergeOperators, GiveTheOperatorOfTheTwoValues)
{
    const TMergeCase c = GetParam();
    TThree t(5, 4, false);
    TAImage& dest = t.Dest;
    TAImage& a = t.A;
    TAImage& b = t.B;
    FillPlaneWith(*a.Main, c.T);
    FillPlaneWith(*b.Main, c.U);
    // The four steps add 0, so the operands reach the operator unchanged. In the Multiply row the
    // mean of B is 2, hence 6 * 2 / 2 = 6.
    dest.MergeFilter(a, b, c.Op, kStepAdd, kStepAdd, kStepAdd, kStepAdd, 0, 0, 0, 0, false);
    for (const float v : Pixels(*dest.Main))
        ASSERT_FLOAT_EQ(v, c.Expected);
}

// Multiply and Divide use Norm = the mean of B (here the constant U).
INSTANTIATE_TEST_SUITE_P(
    Table, MergeOperators,
    ::testing::Values(TMergeCase{kMergeAdd, 6, 2, 8}, TMergeCase{kMergeSubtract, 6, 2, 4},
                      TMergeCase{kMergeMultiply, 6, 2, 6}, TMergeCase{kMergeDivide, 6, 2, 6},
                      TMergeCase{kMergeMinimum, 6, 2, 2}, TMergeCase{kMergeMaximum, 6, 2, 6},
                      TMergeCase{kMergeDistance, 2, 6, 4}, TMergeCase{kMergeAverage, 6, 2, 4},
                      // B = 0: Norm 1 and u = 0 gives t.
                      TMergeCase{kMergeDivide, 7, 0, 7}, TMergeCase{kMergeMultiply, 7, 5, 7}));

TEST(Merge, NormIsTheMeanOfBAfterItsSteps)
{
    TThree t(2, 1, false);
    TAImage& dest = t.Dest;
    TAImage& a = t.A;
    TAImage& b = t.B;
    FillPlaneWith(*a.Main, 12.0f);
    *b.Main->PixelPtr(0, 0) = 1.0f;
    *b.Main->PixelPtr(1, 0) = 3.0f;
    // B after "*" 2: 2 and 6, mean 4; A * B / 4.
    dest.MergeFilter(a, b, kMergeMultiply, kStepAdd, kStepAdd, kStepMultiply, kStepAdd, 0, 0, 2, 0, false);
    // 12 * 2 / 4 = 6 and 12 * 6 / 4 = 18. A Norm taken from B before its step, with mean 2, would
    // give 12 and 36 instead.
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(0, 0), 6.0f);
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(1, 0), 18.0f);
    // Divide: A * 4 / B.
    dest.MergeFilter(a, b, kMergeDivide, kStepAdd, kStepAdd, kStepMultiply, kStepAdd, 0, 0, 2, 0, false);
    // 12 * 4 / 2 = 24 and 12 * 4 / 6 = 8, again with the mean of the doubled B.
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(0, 0), 24.0f);
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(1, 0), 8.0f);
}

// The first two steps and constants belong to A, the last two to B, and each constant stands at
// the same position as its step.
TEST(Merge, StepsOfEachKindActOnTheirOperandInOrder)
{
    TAImage dest;
    TAImage a;
    TAImage b;
    MakeBlank(dest, 3, 3, false);
    MakeRamp(a, 3, 3);
    MakeBlank(b, 3, 3, false);
    // "-" 10, then "/" 0 (multiplies by 1): A - 10.
    dest.MergeFilter(a, b, kMergeAdd, kStepSubtract, kStepDivide, kStepAdd, kStepAdd, 10, 0, 0, 0, false);
    // The first pixel of the ramp is 1 and must become -9, so negative results are kept and the
    // division by 0 has no effect.
    for (int32_t i = 0; i < a.Main->Count; ++i)
        EXPECT_FLOAT_EQ(dest.Main->Data[i], a.Main->Data[i] - 10.0f);
    // "/" 4 then "+" 1 on A, "*" 3 on B = 0: (A / 4 + 1) + 0.
    dest.MergeFilter(a, b, kMergeAdd, kStepDivide, kStepAdd, kStepMultiply, kStepAdd, 4, 1, 3, 0, false);
    // The order matters: the first pixel gives 1 / 4 + 1 = 1.25, while adding before dividing
    // would give (1 + 1) / 4 = 0.5.
    for (int32_t i = 0; i < a.Main->Count; ++i)
        EXPECT_FLOAT_EQ(dest.Main->Data[i], a.Main->Data[i] / 4.0f + 1.0f);
}

TEST(Merge, ColourImageTakesTheMainPlaneOfAMonoB)
{
    TThree t(4, 3, true);
    TAImage& dest = t.Dest;
    TAImage& a = t.A;
    TAImage& b = t.B;
    // The planes of A get different values, so a result built from the wrong plane of A would
    // differ from the expected 101, 102 or 103.
    FillPlaneWith(*a.Red, 1.0f);
    FillPlaneWith(*a.Main, 2.0f);
    FillPlaneWith(*a.Blue, 3.0f);
    FillPlaneWith(*b.Main, 100.0f);
    dest.MergeFilter(a, b, kMergeAdd, kStepAdd, kStepAdd, kStepAdd, kStepAdd, 0, 0, 0, 0, false);
    EXPECT_FLOAT_EQ(dest.Red->GetPixel(3, 2), 101.0f);
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(3, 2), 102.0f);
    EXPECT_FLOAT_EQ(dest.Blue->GetPixel(3, 2), 103.0f);
}

TEST(Merge, SizeOrColourMismatchWithALeavesTheImage)
{
    TAImage a;
    TAImage b;
    MakeBlank(a, 4, 3, false);
    MakeBlank(b, 4, 3, false);
    FillPlaneWith(*a.Main, 5.0f);
    for (const bool color : {false, true}) {
        TAImage dest;
        // With color false the destination is 5 x 3 and fails on its width; with color true it is
        // 4 x 3 like A and fails only on its colour.
        MakeBlank(dest, color ? 4 : 5, 3, color);
        FillPlaneWith(*dest.Main, -1.0f);
        dest.MergeFilter(a, b, kMergeAdd, kStepAdd, kStepAdd, kStepAdd, kStepAdd, 0, 0, 0, 0, false);
        for (const float v : Pixels(*dest.Main))
            EXPECT_EQ(v, -1.0f);
    }
}

TEST(Merge, LargePlaneOverAllThreadsWritesEveryRow)
{
    TBWImage dest;
    TBWImage a;
    TBWImage b;
    dest.SetSize(700, 650);
    a.SetSize(700, 650);
    b.SetSize(700, 650);
    // Subtracting gives (x + y) - x = y, so a result depends only on its row and tells which row
    // was really computed.
    PaintPlane(a, [](int32_t x, int32_t y) { return x + y; });
    PaintPlane(b, [](int32_t x, int32_t) { return x; });
    // The results run from 0 to 649, so a row that no thread has written still holds -1 and fails.
    FillPlaneWith(dest, -1.0f);
    MergeFilterBW(dest, a, b, kMergeSubtract, true, true, true, true, 0, 0, 0, 0);
    // Steps of 13 end at row 637, so the check after the loop covers the last row, 649.
    for (int32_t y = 0; y < 650; y += 13)
        EXPECT_FLOAT_EQ(dest.GetPixel(699, y), static_cast<float>(y));
    EXPECT_FLOAT_EQ(dest.GetPixel(0, 649), 649.0f);
}

TEST(Merge, UseMaskKeepsAOutsideTheSelection)
{
    TThree t(4, 2, false);
    TAImage& dest = t.Dest;
    TAImage& a = t.A;
    TAImage& b = t.B;
    FillPlaneWith(*a.Main, 1.0f);
    FillPlaneWith(*b.Main, 2.0f);
    dest.Mask.Allocate();
    for (int32_t x = 0; x < 4; ++x)
        dest.Mask.SetValue(x, 1, TAMask::kFull);
    // The selection was written value by value, so the bounds are marked as not valid before the
    // mask is used.
    dest.Mask.BoundsValid = false;
    dest.MergeFilter(a, b, kMergeAdd, kStepAdd, kStepAdd, kStepAdd, kStepAdd, 0, 0, 0, 0, true);
    // The blank destination held 0, so the 1 in the unselected row 0 was copied from A and is not
    // a leftover. In the selected row 1 the sum 1 + 2 = 3 appears.
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(2, 1), 3.0f);
}

TEST(Merge, SumAfterOpIsTheMeanAfterBothStepsAndOneForZero)
{
    TBWImage p;
    p.SetSize(4, 1);
    PaintPlane(p, [](int32_t x, int32_t) { return x; });         // mean 1.5
    // A true flag adds its constant and a false one multiplies by it: (1.5 + 1) * 2 = 5. Both
    // steps are linear, so working on the mean gives the same as averaging the changed pixels.
    EXPECT_DOUBLE_EQ(p.SumAfterOp(true, false, 1.0, 2.0), 5.0);  // (p + 1) * 2
    EXPECT_DOUBLE_EQ(p.SumAfterOp(false, true, 2.0, -1.0), 2.0); // p * 2 - 1
    // The mean after the steps is 1.5 - 1.5 + 0 = 0, for which 1 is returned, a value that can be
    // divided by.
    EXPECT_DOUBLE_EQ(p.SumAfterOp(true, true, -1.5, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(InverseOrOne(0.0), 1.0);
    EXPECT_DOUBLE_EQ(InverseOrOne(4.0), 0.25);
}

// --- Paste with a mode ---

struct TPasteModeCase
{
    int32_t Mode;
    float Expected; // g = 3 + offset 1, b = 10
};

class PasteModes : public ::testing::TestWithParam<TPasteModeCase>
{
};

TEST_P(PasteModes, CombineInsideAndCopyBackgroundOutside)
{
    const TPasteModeCase c = GetParam();
    TBWImage background;
    TBWImage src;
    TBWImage dest;
    background.SetSize(6, 5);
    src.SetSize(2, 3);
    dest.SetSize(6, 5);
    FillPlaneWith(background, 10.0f);
    FillPlaneWith(src, 3.0f);
    // -7 is neither the background nor one of the expected results, so a pixel that was skipped
    // inside or outside the source is noticed.
    FillPlaneWith(dest, -7.0f);
    // The source's corner goes to (3, 1); the two numbers 1.0 are the opacity and the offset added
    // to the source.
    dest.PasteWithMode(background, src, nullptr, 3, 1, 1.0, 1.0, c.Mode);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            // A 2 x 3 source placed at (3, 1) covers columns 3 to 4 and rows 1 to 3, both ends
            // included.
            const bool inside = x >= 3 && x <= 4 && y >= 1 && y <= 3;
            EXPECT_FLOAT_EQ(dest.GetPixel(x, y), inside ? c.Expected : 10.0f) << x << "," << y;
        }
    }
}

// The offset source is 4, so Add gives 10 + 4 = 14 and Subtract takes the source from the
// background, 10 - 4 = 6. The bare mode 17 must give the same 4 as kPasteReplace.
INSTANTIATE_TEST_SUITE_P(Table, PasteModes,
                         ::testing::Values(TPasteModeCase{kPasteReplace, 4}, TPasteModeCase{kPasteAdd, 14},
                                           TPasteModeCase{kPasteSubtract, 6},
                                           TPasteModeCase{kPasteMinimum, 4},
                                           TPasteModeCase{kPasteMaximum, 10}, TPasteModeCase{17, 4}));

TEST(PasteWithMode, OpacityAndMaskMixWithTheBackground)
{
    TBWImage background;
    TBWImage src;
    background.SetSize(4, 4);
    src.SetSize(2, 2);
    FillPlaneWith(background, 8.0f);
    FillPlaneWith(src, 4.0f);
    TBWImage dest;
    dest.SetSize(4, 4);
    dest.PasteWithMode(background, src, nullptr, 0, 0, 0.25, 0.0, kPasteReplace);
    // Opacity weights the source: 1 + 6 = 7. Pixel (2, 2) lies beyond the 2 x 2 source and stays
    // pure background.
    EXPECT_FLOAT_EQ(dest.GetPixel(1, 1), 0.25f * 4 + 0.75f * 8);
    EXPECT_FLOAT_EQ(dest.GetPixel(2, 2), 8.0f);

    // The mask first (half weight at the source's (1, 0)), then the opacity.
    TAMask mask;
    // The mask has the size of the source and is read in source coordinates, not in those of the
    // destination.
    mask.SetSize(2, 2);
    mask.Allocate();
    mask.SetValue(1, 0, 32768);
    const double w = MaskWeight(32768);
    dest.PasteWithMode(background, src, &mask, 0, 0, 0.5, 0.0, kPasteReplace);
    // The source covers this pixel too, but its mask value was never set, so the background
    // remains.
    EXPECT_FLOAT_EQ(dest.GetPixel(0, 0), 8.0f);
    // With w close to one half the mask mix is about 6, and half opacity over the background 8
    // then gives about 7.
    EXPECT_FLOAT_EQ(dest.GetPixel(1, 0), static_cast<float>((4 * w + 8 * (1 - w)) * 0.5 + 8 * 0.5));
}

TEST(PasteWithMode, BackgroundOfAnotherSizeLeavesThePlane)
{
    TBWImage background;
    TBWImage src;
    TBWImage dest;
    background.SetSize(5, 4);
    src.SetSize(2, 2);
    dest.SetSize(4, 4);
    FillPlaneWith(dest, -1.0f);
    // The background supplies the pixels outside the source, so it must match the destination;
    // here it is one column wider and nothing is written, not even the source area.
    dest.PasteWithMode(background, src, nullptr, 0, 0, 1.0, 0.0, kPasteReplace);
    for (const float v : Pixels(dest))
        EXPECT_EQ(v, -1.0f);
}

TEST(PasteWithMode, ImageFormUsesTheSourceMaskOnEveryPlane)
{
    TAImage background;
    TAImage src;
    TAImage dest;
    MakeBlank(background, 4, 4, true);
    MakeBlank(src, 2, 2, false);
    MakeBlank(dest, 4, 4, true);
    FillPlaneWith(*src.Main, 9.0f);
    src.Mask.Allocate();
    src.Mask.SetValue(0, 0, TAMask::kFull);
    src.Mask.BoundsValid = false;
    // This form takes no mask argument and uses the one of src. Source pixel (0, 0) lands on (1,
    // 1), and the mono source serves the three colour planes.
    dest.PasteWithMode(background, src, 1, 1, 1.0, 0.0, kPasteReplace);
    for (const TBWImage* plane : {dest.Red.get(), dest.Main.get(), dest.Blue.get()}) {
        EXPECT_FLOAT_EQ(plane->GetPixel(1, 1), 9.0f);
        // Both pixels lie under the source but are not selected in its mask, so they show the
        // background's 0.
        EXPECT_FLOAT_EQ(plane->GetPixel(2, 1), 0.0f);
        EXPECT_FLOAT_EQ(plane->GetPixel(2, 2), 0.0f);
    }
}

// --- Paste into a region ---

TEST(PastePlaneRegion, WritesOnlyInsideTheRectangleWhateverTheOffset)
{
    // The source starts at column 2 + ox. With -3 it covers columns -1 to 4, so the rectangle's
    // column 5 stays unwritten; with 2 it reaches only columns 4 and 5; with 9 it misses the
    // rectangle.
    for (const int32_t ox : {-3, 0, 2, 9}) {
        for (const int32_t oy : {-2, 0, 3}) {
            TBWImage dest;
            TBWImage before;
            TBWImage src;
            dest.SetSize(10, 8);
            before.SetSize(10, 8);
            src.SetSize(6, 6);
            FillPlaneWith(dest, -1.0f);
            // 100 * x + y is different for each of the 36 source pixels, so a shift by one row or
            // column cannot pass.
            PaintPlane(src, [](int32_t x, int32_t y) { return 100 * x + y; });
            PastePlaneRegion(dest, before, src, ox, oy, 2, 1, 5, 4);
            for (int32_t y = 0; y < 8; ++y) {
                for (int32_t x = 0; x < 10; ++x) {
                    // k and i are the source column and row that fall on (x, y). Offsets count
                    // from the rectangle's corner (2, 1), not from the plane's origin.
                    const int32_t k = x - 2 - ox;
                    const int32_t i = y - 1 - oy;
                    const bool written =
                        x >= 2 && x <= 5 && y >= 1 && y <= 4 && k >= 0 && k < 6 && i >= 0 && i < 6;
                    EXPECT_FLOAT_EQ(dest.GetPixel(x, y), written ? static_cast<float>(100 * k + i) : -1.0f)
                        << ox << "," << oy << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(PastePlaneRegion, RectangleReachingOutsideDestIsClipped)
{
    TBWImage dest;
    TBWImage before;
    TBWImage src;
    dest.SetSize(4, 3);
    before.SetSize(4, 3);
    src.SetSize(20, 20);
    FillPlaneWith(dest, -1.0f);
    FillPlaneWith(src, 5.0f);
    // The source is anchored at the unclipped corner (-10, -10), so its 20 columns and rows reach
    // index 9 and still cover the whole 4 x 3 plane.
    PastePlaneRegion(dest, before, src, 0, 0, -10, -10, 100, 100);
    for (const float v : Pixels(dest))
        EXPECT_EQ(v, 5.0f);
    // The plane's guard tail after the pixels is untouched.
    EXPECT_EQ(dest.Data[dest.Count], 1.0f);
}

TEST(PastePlaneRegion, SourceMaskMixesAndDestinationSelectionKeepsBefore)
{
    TAImage before;
    TAImage src;
    TAImage dest;
    MakeBlank(before, 3, 1, false);
    MakeBlank(src, 3, 1, false);
    MakeBlank(dest, 3, 1, false);
    FillPlaneWith(*before.Main, 2.0f);
    FillPlaneWith(*dest.Main, 2.0f);
    FillPlaneWith(*src.Main, 6.0f);
    src.Mask.Allocate();
    src.Mask.SetValue(0, 0, TAMask::kFull);
    src.Mask.SetValue(1, 0, 32768);
    src.Mask.SetValue(2, 0, TAMask::kFull);
    src.Mask.BoundsValid = false;
    // The destination selects its first two pixels only.
    dest.Mask.Allocate();
    dest.Mask.SetValue(0, 0, TAMask::kFull);
    dest.Mask.SetValue(1, 0, TAMask::kFull);
    dest.Mask.BoundsValid = false;
    // The last four numbers are the inclusive rectangle: columns 0 to 2 of row 0.
    dest.PasteRegion(before, src, 0, 0, 0, 0, 2, 0);
    const double w = MaskWeight(32768);
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(0, 0), 6.0f);
    // The half-weighted source pixel comes out at about 4, midway between 6 and 2.
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(1, 0), static_cast<float>(6 * w + 2 * (1 - w)));
    // The source mask is full here, yet the pixel is outside the destination's selection, which
    // decides.
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(2, 0), 2.0f);
}

// --- Blend ---

TEST(Blend, FactorMixesAAndBAndMismatchDoesNothing)
{
    TAImage a;
    TAImage b;
    TAImage dest;
    MakeBlank(a, 3, 2, true);
    MakeBlank(b, 3, 2, false);
    MakeBlank(dest, 3, 2, true);
    FillPlaneWith(*a.Red, 10.0f);
    FillPlaneWith(*a.Main, 20.0f);
    FillPlaneWith(*a.Blue, 30.0f);
    FillPlaneWith(*b.Main, 2.0f);
    // The factor weights A and its remainder B, so the planes become 4, 6.5 and 9, with the mono B
    // used for each.
    dest.BlendImages(a, b, 0.25, false);
    EXPECT_FLOAT_EQ(dest.Red->GetPixel(2, 1), 10 * 0.25f + 2 * 0.75f);
    EXPECT_FLOAT_EQ(dest.Main->GetPixel(2, 1), 20 * 0.25f + 2 * 0.75f);
    EXPECT_FLOAT_EQ(dest.Blue->GetPixel(2, 1), 30 * 0.25f + 2 * 0.75f);

    TAImage mono;
    MakeBlank(mono, 3, 2, false);
    // A is in colour and this destination is mono, so the call must leave its zeros in place.
    mono.BlendImages(a, b, 0.25, false);
    for (const float v : Pixels(*mono.Main))
        EXPECT_EQ(v, 0.0f);
}

} // namespace
} // namespace ov
