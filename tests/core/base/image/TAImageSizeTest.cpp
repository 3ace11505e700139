/*
 * Checks how a TAImage changes its size and colour state, and what it is left with when memory is
 * refused. The tests change an image through Resize, SetSizeRaw, SetColor, KeepChannel or
 * CropMargins, and ExpectConsistent then compares planes, kinds and mask links. An AllocationGate
 * limits allocations while it is in scope. When a plane is refused, SetSizeRaw and SetColor just
 * set OutOfMemory, while Resize also throws EOrvetica. The flag outlasts the gate, so a test that
 * needs a clean start takes a new image.
 */
#include "AllocationGate.h"
#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ov {
namespace {

using test::FillPattern;
using test::FillPlane;

using test::AllocationGate;

// Resize must throw EOrvetica with this exact text. A normal return adds a non-fatal failure, so
// the caller's later checks still run.
void ExpectOutOfMemory(TAImage& image, int32_t w, int32_t h, bool color)
{
    try {
        image.Resize(w, h, color);
        ADD_FAILURE() << "no error for " << w << " x " << h;
    } catch (const EOrvetica& e) {
        EXPECT_EQ(std::string(e.what()), "Out of memory");
    }
}

// Planes, kinds, mask links and sizes agree with the colour state.
void ExpectConsistent(const TAImage& image)
{
    EXPECT_EQ(image.Main->Mask, &image.Mask);
    EXPECT_EQ(image.Mask.Width(), image.Width());
    EXPECT_EQ(image.Mask.Height(), image.Height());
    // Red and Blue exist as a pair. A mono image returns after its Kind check because the lines
    // below dereference both pointers.
    EXPECT_EQ(image.Red == nullptr, image.Blue == nullptr);
    if (!image.IsColor()) {
        EXPECT_EQ(image.Main->Kind, 0);
        return;
    }
    EXPECT_EQ(image.Main->Kind, 1);
    EXPECT_EQ(image.Red->Kind, 2);
    EXPECT_EQ(image.Blue->Kind, 3);
    EXPECT_EQ(image.Red->Mask, &image.Mask);
    EXPECT_EQ(image.Blue->Mask, &image.Mask);
    EXPECT_TRUE(image.Red->SameSize(*image.Main));
    EXPECT_TRUE(image.Blue->SameSize(*image.Main));
    EXPECT_TRUE(image.Red->IsAllocated());
    EXPECT_TRUE(image.Blue->IsAllocated());
}

TEST(TAImageSize, SidesAreClampedIntoTheirRange)
{
    struct Case
    {
        int32_t w, h;
        int32_t expectW, expectH;
    };
    // Each side is clamped into 1..30000 on its own, so 40000 x 0 becomes 30000 x 1. The last
    // width is the smallest int32_t, written as a subtraction because 2147483648 does not fit an
    // int.
    const Case cases[] = {
        {40000, 0, 30000, 1},
        {0, -5, 1, 1},
        {30000, 2, 30000, 2},
        {-2147483647 - 1, 7, 1, 7},
    };
    for (const Case& c : cases) {
        TAImage image;
        image.Resize(c.w, c.h, false);
        EXPECT_EQ(image.Width(), c.expectW);
        EXPECT_EQ(image.Height(), c.expectH);
        EXPECT_FALSE(image.OutOfMemory);
        ExpectConsistent(image);
    }
}

TEST(TAImageSize, ColourPlanesComeAndGoWithTheSize)
{
    TAImage image;
    image.Mask.Allocate();
    image.Resize(12, 7, true);
    EXPECT_TRUE(image.IsColor());
    // A size change drops the selection.
    EXPECT_FALSE(image.Mask.IsAllocated());
    ExpectConsistent(image);

    image.Resize(9, 30, true);
    EXPECT_TRUE(image.HasSize(9, 30));
    ExpectConsistent(image);

    // Size and colour state are the same as before, yet SetSizeRaw still drops the mask values.
    image.Mask.Allocate();
    image.SetSizeRaw(9, 30, true);
    EXPECT_FALSE(image.Mask.IsAllocated());

    image.Resize(9, 30, false);
    EXPECT_FALSE(image.IsColor());
    ExpectConsistent(image);
}

TEST(TAImageSize, SetColorCopiesMainOrMergesToGrey)
{
    TAImage image;
    image.Resize(6, 5, false);
    FillPattern(*image.Main, 0.0f);
    // SetColor returns true only when it changed the state, so asking for the present state gives
    // false.
    EXPECT_FALSE(image.SetColor(false));

    EXPECT_TRUE(image.SetColor(true));
    ExpectConsistent(image);
    EXPECT_TRUE(image.Red->SameContent(*image.Main));
    EXPECT_TRUE(image.Blue->SameContent(*image.Main));
    EXPECT_FALSE(image.SetColor(true));

    // The merge weighs red, main and blue by 0.30, 0.59 and 0.11: 30 + 118 + 5.5 = 153.5.
    FillPlane(*image.Red, 100.0f);
    FillPlane(*image.Main, 200.0f);
    FillPlane(*image.Blue, 50.0f);
    EXPECT_TRUE(image.SetColor(false));
    EXPECT_FALSE(image.IsColor());
    ExpectConsistent(image);
    for (int32_t i = 0; i < image.PixelCount(); ++i)
        EXPECT_FLOAT_EQ(image.Main->Data[i], 153.5f);
}

TEST(TAImageSize, KeepChannel)
{
    struct Case
    {
        int32_t channel;
        float expected;
    };
    // Channel numbers follow the Kind of the colour planes: 2 keeps Red and 3 keeps Blue. 1 keeps
    // Main, and so do the unlisted numbers 0 and 7.
    const Case cases[] = {{2, 100.0f}, {3, 50.0f}, {1, 200.0f}, {0, 200.0f}, {7, 200.0f}};
    for (const Case& c : cases) {
        TAImage image;
        image.Resize(4, 3, true);
        FillPlane(*image.Red, 100.0f);
        FillPlane(*image.Main, 200.0f);
        FillPlane(*image.Blue, 50.0f);
        EXPECT_TRUE(image.KeepChannel(c.channel));
        EXPECT_FALSE(image.IsColor());
        ExpectConsistent(image);
        EXPECT_EQ(image.Main->Data[11], c.expected) << c.channel;
    }

    TAImage mono;
    mono.Resize(4, 3, false);
    FillPlane(*mono.Main, 9.0f);
    EXPECT_FALSE(mono.KeepChannel(2));
    EXPECT_FALSE(mono.IsColor());
    EXPECT_TRUE(mono.HasSize(4, 3));
    EXPECT_EQ(mono.Main->Data[0], 9.0f);
}

TEST(TAImageSize, CropMarginsCutsEveryPlaneButNotTheMask)
{
    TAImage image;
    image.Resize(10, 8, true);
    FillPattern(*image.Main, 0.0f);
    FillPattern(*image.Red, 0.25f);
    FillPattern(*image.Blue, 0.5f);
    image.Mask.Allocate();

    // The margins are left, right, top and bottom: 10 - 1 - 2 = 7 wide, 8 - 3 - 1 = 4 high. Top
    // and bottom add up to exactly half the height, which is still accepted. The new origin is old
    // pixel (1, 3), where the pattern holds 100 * 3 + 1 = 301.
    image.CropMargins(1, 2, 3, 1);
    EXPECT_TRUE(image.HasSize(7, 4));
    EXPECT_TRUE(image.Red->SameSize(*image.Main));
    EXPECT_TRUE(image.Blue->SameSize(*image.Main));
    EXPECT_EQ(image.Main->GetPixel(0, 0), 301.0f);
    EXPECT_EQ(image.Red->GetPixel(6, 3), 607.25f);
    EXPECT_EQ(image.Blue->GetPixel(0, 0), 301.5f);
    EXPECT_EQ(image.Mask.Width(), 10);
    EXPECT_EQ(image.Mask.Height(), 8);
    EXPECT_TRUE(image.Mask.IsAllocated());

    // Negative margins and margins beyond half a side change nothing.
    image.CropMargins(-1, 2, 0, 0);
    // The sum of both margins counts: 2 + 2 = 4 exceeds half of the width 7.
    image.CropMargins(2, 2, 0, 0);
    EXPECT_TRUE(image.HasSize(7, 4));
    EXPECT_EQ(image.Red->GetPixel(0, 0), 301.25f);
}

TEST(TAImageSize, MainPlaneRefusedFallsBackTo16By16AndStaysOutOfMemory)
{
    TAImage image;
    image.Resize(50, 40, true);
    {
        // A plane of a million samples exceeds the limit, while the 256 samples of the fallback
        // fit. The inner scope ends the gate, so the error raised further down comes from the flag
        // alone.
        AllocationGate gate(100000, -1);
        image.SetSizeRaw(1000, 1000, true);
    }
    EXPECT_TRUE(image.OutOfMemory);
    EXPECT_TRUE(image.HasSize(16, 16));
    EXPECT_TRUE(image.Main->IsAllocated());
    // Colour planes of the old size are not kept next to the small main plane.
    EXPECT_FALSE(image.IsColor());
    ExpectConsistent(image);

    // Sticky: a later size change that succeeds still raises.
    ExpectOutOfMemory(image, 8, 8, false);
    EXPECT_TRUE(image.HasSize(8, 8));
    EXPECT_TRUE(image.Main->IsAllocated());
    EXPECT_TRUE(image.OutOfMemory);
}

TEST(TAImageSize, ResizeRaisesWhenTheMainPlaneIsRefused)
{
    TAImage image;
    AllocationGate gate(100000, -1);
    ExpectOutOfMemory(image, 2000, 2000, false);
    EXPECT_TRUE(image.HasSize(16, 16));
    // 100 samples fit under the gate, so this error comes from the flag set by the first call.
    ExpectOutOfMemory(image, 10, 10, false);
}

TEST(TAImageSize, ColourPlanesRefusedOnAColourImageFallBackTo16By16Mono)
{
    TAImage image;
    image.Resize(100, 100, true);
    {
        // The main plane gets its block, the colour planes none.
        AllocationGate gate(1 << 30, 1);
        image.SetSizeRaw(100, 101, true);
    }
    EXPECT_TRUE(image.OutOfMemory);
    EXPECT_FALSE(image.IsColor());
    EXPECT_TRUE(image.HasSize(16, 16));
    ExpectConsistent(image);
}

TEST(TAImageSize, NewColourPlanesRefusedLeaveAMonoImageOfTheNewSize)
{
    TAImage image;
    image.Resize(100, 100, false);
    {
        // The main plane keeps its block; the new colour planes get theirs
        // refused beyond the 16 x 16 start of a plane.
        AllocationGate gate(5000, -1);
        image.SetSizeRaw(100, 100, true);
    }
    EXPECT_TRUE(image.OutOfMemory);
    EXPECT_FALSE(image.IsColor());
    EXPECT_TRUE(image.HasSize(100, 100));
    ExpectConsistent(image);

    TAImage other;
    other.Resize(100, 100, false);
    AllocationGate gate(5000, -1);
    ExpectOutOfMemory(other, 100, 100, true);
    EXPECT_TRUE(other.HasSize(100, 100));
}

TEST(TAImageSize, SetColorRefusedSetsOutOfMemoryAndStaysMono)
{
    TAImage image;
    image.Resize(100, 100, false);
    FillPlane(*image.Main, 3.0f);
    {
        // The 10,000 samples of a new plane are refused. SetColor reports this by false and the
        // flag, without an exception, so false alone does not tell a refusal from an unchanged
        // state.
        AllocationGate gate(5000, -1);
        EXPECT_FALSE(image.SetColor(true));
    }
    EXPECT_TRUE(image.OutOfMemory);
    EXPECT_FALSE(image.IsColor());
    EXPECT_TRUE(image.HasSize(100, 100));
    EXPECT_EQ(image.Main->Data[9999], 3.0f);
    ExpectConsistent(image);
}

TEST(TAImageSize, EvenTheFallbackRefusedLeavesAnUsableEmptyImage)
{
    TAImage image;
    image.Resize(30, 30, true);
    {
        // With a limit of 0 even the 16 x 16 fallback fails, which leaves no pixels at all.
        AllocationGate gate(0, -1);
        image.SetSizeRaw(40, 40, true);
        EXPECT_FALSE(image.SetColor(true));
    }
    EXPECT_TRUE(image.OutOfMemory);
    EXPECT_FALSE(image.IsColor());
    EXPECT_EQ(image.PixelCount(), 0);
    EXPECT_EQ(image.GetPixelGray(0, 0), image.OutOfRangeValue());
    TAImage other;
    // The copies have no result to check; they only have to cope with an image that has no pixel
    // data.
    image.CopyPixelTo(other, 0, 0, 0, 0);
    image.CopyPixelsTo(other);
    EXPECT_FALSE(image.SameContent(other));
}

} // namespace
} // namespace ov
