/*
 * Checks how filter results are limited to a selection. A filter's output sits in one plane, the
 * unfiltered copy in another, and the mask weighs them per pixel: 0 gives the unfiltered value,
 * 65535 the filtered one. The mask's bounds decide which rows are worked on, and they must be
 * marked invalid after values are changed directly. A plane whose mask is absent, of another size
 * or without values behaves as if it were selected completely. The last tests cover whole images
 * and the conversion between mask values and plane pixels.
 */
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "core/base/image/MaskTestSupport.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::FillPlane;
using test::Pixels;
using test::Values;

// The two levels differ so clearly that one pixel tells which side it came from; both survive a
// blend with weight 0 or 1 exactly.
constexpr float kFiltered = 1000.0f;
constexpr float kUnfiltered = 3.0f;

// A filtered plane, its unfiltered copy and a mask of the same size without values.
struct TBlendSetup
{
    TBWImage Result;
    TBWImage Unfiltered;
    // Result keeps the address of this member, so both have to live in the same setup object.
    TAMask Mask;

    TBlendSetup(int32_t w, int32_t h)
    {
        Result.SetSize(w, h);
        Unfiltered.SetSize(w, h);
        FillPlane(Result, kFiltered);
        FillPlane(Unfiltered, kUnfiltered);
        // Setting the size gives the mask no values; it stays inactive until Allocate is called.
        Mask.SetSize(w, h);
        Result.SetMask(&Mask);
    }
    // Selects rows First..Last fully.
    void SelectRows(int32_t first, int32_t last)
    {
        Mask.Allocate();
        for (int32_t y = first; y <= last; ++y) {
            for (int32_t x = 0; x < Mask.Width(); ++x)
                Mask.SetValue(x, y, TAMask::kFull);
        }
        // Makes the next range query derive the bounds from the new values instead of using stored
        // ones.
        Mask.BoundsValid = false;
    }
    // Row Y of the result holds V everywhere.
    bool RowIs(int32_t y, float v) const
    {
        for (int32_t x = 0; x < Result.Width; ++x) {
            if (Result.GetPixel(x, y) != v) return false;
        }
        return true;
    }
};

TEST(MaskLimitedWork, AnInactiveMaskStandsForTheWholePlane)
{
    const std::vector<std::pair<const char*, std::function<void(TBlendSetup&, TAMask&)>>> cases = {
        {"no mask", [](TBlendSetup& s, TAMask&) { s.Result.SetMask(nullptr); }},
        {"mask of another size",
         [](TBlendSetup& s, TAMask& other) {
             // 8 x 6 has the same 48 elements as the 6 x 8 plane, so comparing element counts
             // alone would wrongly accept this mask.
             other.SetSize(8, 6);
             other.Allocate();
             other.Fill(TAMask::kFull);
             s.Result.SetMask(&other);
         }},
        {"mask without values", [](TBlendSetup&, TAMask&) {}},
    };
    for (const auto& [name, prepare] : cases) {
        TBlendSetup s(6, 8);
        TAMask other;
        prepare(s, other);
        EXPECT_FALSE(s.Result.HasActiveMask()) << name;
        EXPECT_EQ(s.Result.ActiveMask(), nullptr) << name;
        const TMaskRect bounds = s.Result.MaskBounds();
        EXPECT_EQ(bounds.Left, 0) << name;
        EXPECT_EQ(bounds.Right, 5) << name;
        EXPECT_EQ(bounds.Top, 0) << name;
        EXPECT_EQ(bounds.Bottom, 7) << name;
        EXPECT_EQ(s.Result.MaskRowRange().First, 0) << name;
        EXPECT_EQ(s.Result.MaskRowRange().Last, 7) << name;
        EXPECT_EQ(s.Result.MaskPixelRange().First, 0) << name;
        EXPECT_EQ(s.Result.MaskPixelRange().Last, 47) << name;
        // Even with the copy requested nothing changes, because without an active mask no row
        // counts as outside.
        s.Result.MaskBlendRows(s.Unfiltered, 5, true);
        s.Result.MaskBlend(s.Unfiltered);
        EXPECT_EQ(Pixels(s.Result), std::vector<float>(48, kFiltered)) << name;
    }
}

TEST(MaskLimitedWork, RangesFollowTheSelectionsBoundsBroughtUpToDate)
{
    TBlendSetup s(50, 200);
    s.SelectRows(100, 120);
    EXPECT_EQ(s.Result.ActiveMask(), &s.Mask);
    EXPECT_EQ(s.Result.MaskRowRange().First, 100);
    EXPECT_EQ(s.Result.MaskRowRange().Last, 120);
    // Both ends are inclusive element indices: rows 100..120 of width 50 give 5000..6049.
    EXPECT_EQ(s.Result.MaskPixelRange().First, 100 * 50);
    EXPECT_EQ(s.Result.MaskPixelRange().Last, 120 * 50 + 49);

    // A whole-mask operation clears the bounds; the next query recomputes them.
    s.Mask.Fill(0);
    // The smallest nonzero weight is enough for a pixel to belong to the selection.
    s.Mask.SetValue(7, 3, 1);
    EXPECT_EQ(s.Result.MaskRowRange().First, 3);
    EXPECT_EQ(s.Result.MaskRowRange().Last, 3);
    EXPECT_EQ(s.Result.MaskBounds().Left, 7);
}

TEST(MaskLimitedWork, BlendWeightsAreMaskValueTimesOneOver65535InFloat)
{
    TBlendSetup s(3, 1);
    s.Mask.Allocate();
    s.Mask.SetValue(0, 0, 0);
    s.Mask.SetValue(1, 0, 32768);
    s.Mask.SetValue(2, 0, 65535);
    FillPlane(s.Result, 218);
    FillPlane(s.Unfiltered, 45);
    s.Result.MaskBlend(s.Unfiltered);
    EXPECT_EQ(s.Result.Data[0], 45.0f) << "0 gives exactly the unfiltered value";
    EXPECT_EQ(s.Result.Data[2], 218.0f) << "65535 gives exactly the filtered value";
    // 218 m + 45 (1 - m) with m = 32768 * (1 / 65535), all in float; the
    // weight taken in double would give 131.501328.
    EXPECT_EQ(s.Result.Data[1], 131.501312f);
}

TEST(MaskLimitedWork, LargePlanesBlendEveryElementByItsOwnWeight)
{
    // 401 x 301 is 120701 elements, an odd count that does not divide evenly into blocks of two,
    // four or eight.
    TBlendSetup s(401, 301);
    ASSERT_TRUE(s.Result.IsLargeForThreads());
    s.Mask.Allocate();
    for (int64_t i = 0; i < s.Result.Count; ++i) {
        s.Result.Data[i] = static_cast<float>(i % 1000);
        s.Unfiltered.Data[i] = static_cast<float>(i % 7) - 3.0f;
        // 7919 is odd, so the weights run through all 65536 values before repeating, and a blend
        // using a neighbour's weight is noticed. Writing through Data() is why the bounds are
        // marked invalid afterwards.
        s.Mask.Data()[i] = static_cast<uint16_t>((i * 7919) % 65536);
    }
    s.Mask.BoundsValid = false;
    s.Result.MaskBlend(s.Unfiltered);
    for (int64_t i = 0; i < s.Result.Count; ++i) {
        const float m = static_cast<float>(s.Mask.Data()[i]) * (1.0f / 65535.0f);
        // Result has been overwritten, so the filtered value is rebuilt from the index. The
        // formula stays in float because the comparison is exact.
        const float expected = static_cast<float>(i % 1000) * m + s.Unfiltered.Data[i] * (1.0f - m);
        ASSERT_EQ(s.Result.Data[i], expected) << "element " << i;
    }
}

TEST(MaskLimitedWork, CopyOutsideLeavesTheUnworkedRowsUnfiltered)
{
    TBlendSetup s(50, 200);
    s.SelectRows(100, 120);
    // Rows 95..99 and 121..125 become unfiltered by blending with weight 0, the rows beyond them
    // by copying, so the margin leaves no trace in the result.
    s.Result.MaskBlendRows(s.Unfiltered, 5, true);
    for (int32_t y = 0; y < 200; ++y) {
        const float expected = y >= 100 && y <= 120 ? kFiltered : kUnfiltered;
        ASSERT_TRUE(s.RowIs(y, expected)) << "row " << y;
    }
}

TEST(MaskLimitedWork, WithoutCopyOutsideOnlyTheMarginRowsAreBlended)
{
    TBlendSetup s(50, 200);
    s.SelectRows(100, 120);
    s.Result.MaskBlendRows(s.Unfiltered, 5, false);
    for (int32_t y = 0; y < 200; ++y) {
        // Rows 95..125 are blended (weight 0 outside the selection), the others keep the filter's values.
        const float expected = (y >= 95 && y < 100) || (y > 120 && y <= 125) ? kUnfiltered : kFiltered;
        ASSERT_TRUE(s.RowIs(y, expected)) << "row " << y;
    }
}

TEST(MaskLimitedWork, MarginsStopAtThePlaneEdges)
{
    struct TCase
    {
        int32_t First, Last, Margin;
    };
    // The cases run over the top, the bottom, both edges and the all-rows margin. Rows 36..39 with
    // margin 5 ask for 31..44, of which only 31..39 exist; the check needs no clamping since it
    // visits rows 0..39 only.
    for (const TCase& c : {TCase{0, 1, 5}, TCase{2, 3, 5}, TCase{36, 39, 5}, TCase{0, 39, 30000},
                           TCase{10, 12, TBWImage::kMaskBlendAllRows}}) {
        TBlendSetup s(7, 40);
        s.SelectRows(c.First, c.Last);
        s.Result.MaskBlendRows(s.Unfiltered, c.Margin, false);
        for (int32_t y = 0; y < 40; ++y) {
            const bool selected = y >= c.First && y <= c.Last;
            const bool blended = y >= c.First - c.Margin && y <= c.Last + c.Margin;
            const float expected = selected || !blended ? kFiltered : kUnfiltered;
            ASSERT_TRUE(s.RowIs(y, expected)) << "rows " << c.First << ".." << c.Last << " row " << y;
        }
    }
}

TEST(MaskLimitedWork, AnEmptySelectionLeavesTheUnfilteredPlane)
{
    // Values but none set: the rectangle is empty, its top row so far beyond
    // the plane that its first element exceeds 32 bits.
    TBlendSetup s(1500, 1000);
    s.Mask.Allocate();
    // An empty selection is reported as First greater than Last, so a loop from First to Last does
    // nothing.
    EXPECT_GT(s.Result.MaskRowRange().First, s.Result.MaskRowRange().Last);
    EXPECT_GE(s.Result.MaskPixelRange().First, s.Result.Count);
    s.Result.MaskBlendRows(s.Unfiltered, 5, true);
    EXPECT_EQ(Pixels(s.Result), Pixels(s.Unfiltered));
    // Without the copy nothing is blended, not even the last pixel.
    FillPlane(s.Result, kFiltered);
    s.Result.MaskBlendRows(s.Unfiltered, 5, false);
    EXPECT_EQ(Pixels(s.Result), std::vector<float>(static_cast<size_t>(s.Result.Count), kFiltered));
    // The blend of every pixel weighs every one by 0 and so takes the
    // unfiltered plane too, however far beyond the plane the empty rows lie.
    FillPlane(s.Result, kFiltered);
    s.Result.MaskBlend(s.Unfiltered);
    EXPECT_EQ(Pixels(s.Result), Pixels(s.Unfiltered));
}

TEST(MaskLimitedWork, BlendAgainstAnUnfilteredPlaneOfAnotherSizeDoesNothing)
{
    TBlendSetup s(6, 8);
    s.SelectRows(2, 3);
    TBWImage other;
    other.SetSize(8, 6);
    FillPlane(other, kUnfiltered);
    // The mask is active and the margin covers every row, so only the size check can prevent the
    // blend. The element counts are equal, 48 each.
    s.Result.MaskBlendRows(other, 100, true);
    EXPECT_EQ(Pixels(s.Result), std::vector<float>(48, kFiltered));
}

// An image of W x H whose planes hold V everywhere.
void MakeImage(TAImage& image, int32_t w, int32_t h, bool color, float v)
{
    // Red and Blue are offset by 1 and 2 so that a mix-up of planes shows in the values.
    image.Resize(w, h, color);
    FillPlane(*image.Main, v);
    if (color) {
        FillPlane(*image.Red, v + 1);
        FillPlane(*image.Blue, v + 2);
    }
}

TEST(MaskLimitedWork, ImageBlendTakesAMonoUnfilteredImageForEveryPlane)
{
    TAImage image, mono, color;
    MakeImage(image, 4, 3, true, 100);
    MakeImage(mono, 4, 3, false, 10);
    MakeImage(color, 4, 3, true, 20);
    image.Mask.Allocate();
    image.Mask.SetValue(1, 1, TAMask::kFull);

    // With margin 0 only row 1 is blended. Pixel (0, 1) therefore takes 10 through weight 0 and
    // pixel (3, 0) through the copy of outside rows, in all three planes.
    image.MaskBlendRows(mono, 0, true);
    for (TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        const float filtered = plane->GetPixel(1, 1);
        EXPECT_EQ(plane->GetPixel(0, 1), 10.0f) << "kind " << int{plane->Kind};
        EXPECT_EQ(plane->GetPixel(3, 0), 10.0f) << "kind " << int{plane->Kind};
        EXPECT_GE(filtered, 100.0f) << "kind " << int{plane->Kind};
    }

    // A colour source feeds each plane from its own counterpart. The selected pixel has weight 1
    // and keeps its value through both blends.
    image.MaskBlend(color);
    EXPECT_EQ(image.Main->GetPixel(0, 1), 20.0f);
    EXPECT_EQ(image.Red->GetPixel(0, 1), 21.0f);
    EXPECT_EQ(image.Blue->GetPixel(0, 1), 22.0f);
    EXPECT_EQ(image.Red->GetPixel(1, 1), 101.0f);
}

TEST(MaskLimitedWork, MaskToPlaneWritesTheMaskValuesIntoMain)
{
    TAImage image;
    MakeImage(image, 3, 2, false, -1);
    TAMask m;
    m.SetSize(3, 2);
    image.MaskToPlane(m);
    EXPECT_EQ(Pixels(*image.Main), std::vector<float>(6, -1)) << "mask without values";
    m.Allocate();
    m.SetValue(0, 0, 65535);
    m.SetValue(2, 1, 32768);
    image.MaskToPlane(m);
    // Unselected pixels are overwritten with 0 rather than keeping their -1; (2, 1) is element 5
    // at width 3.
    EXPECT_EQ(Pixels(*image.Main), (std::vector<float>{65535, 0, 0, 0, 0, 32768}));

    TAMask other;
    other.SetSize(2, 3);
    other.Allocate();
    image.MaskToPlane(other);
    EXPECT_EQ(Pixels(*image.Main), (std::vector<float>{65535, 0, 0, 0, 0, 32768})) << "mask of another size";
}

TEST(MaskLimitedWork, PlaneToMaskScalesEightBitDataToTheFullRange)
{
    TAImage image, source;
    image.Resize(3, 2, false);
    image.Mask.Allocate();
    source.Resize(3, 2, true); // colour is not compared; Main is read
    std::vector<float> values = {255, 128, 0, 2.5f, -4, 1};
    std::copy(values.begin(), values.end(), source.Main->Data);
    image.PlaneToMask(source);
    // Data reaching no higher than 255 are multiplied by 257 before rounding: 2.5 gives 642.5 and
    // then the even 642. Negative values end at 0.
    EXPECT_EQ(Values(image.Mask), (std::vector<uint16_t>{65535, 32896, 0, 642, 0, 257}));

    values = {1000, 999.5f, 70000, 2.5f, 3.5f, -1};
    std::copy(values.begin(), values.end(), source.Main->Data);
    image.PlaneToMask(source);
    // With values above 255 present nothing is scaled, so the same 2.5 now gives 2. Halves still
    // go to even, and 70000 is limited to 65535.
    EXPECT_EQ(Values(image.Mask), (std::vector<uint16_t>{1000, 1000, 65535, 2, 4, 0}));
    // The selection changed: the rows follow it.
    EXPECT_EQ(image.Main->MaskRowRange().First, 0);
    // Row 1 belongs to the selection only through the small weights 2 and 4.
    EXPECT_EQ(image.Main->MaskRowRange().Last, 1);
}

TEST(MaskLimitedWork, PlaneToMaskNeedsTheSizeAndASelection)
{
    TAImage image, source;
    image.Resize(3, 2, false);
    source.Resize(3, 2, false);
    FillPlane(*source.Main, 100);
    image.PlaneToMask(source);
    EXPECT_FALSE(image.Mask.IsAllocated());

    // With values allocated, the differing size alone must now stop the call, and the mask keeps
    // the zeros Allocate gave it.
    image.Mask.Allocate();
    source.Resize(2, 3, false);
    FillPlane(*source.Main, 100);
    image.PlaneToMask(source);
    EXPECT_EQ(Values(image.Mask), std::vector<uint16_t>(6, 0));
}

} // namespace
} // namespace ov
