/*
 * Checks quarter turns and cropping by following single pixels to the place they must reach.
 * Turned creates a destination with width and height exchanged, which the turn requires, and the
 * tests compare it with hand-worked positions, with flips, or with a second turn back. CropNew
 * works differently: it takes the owning pointer and puts a new image in its place, so those tests
 * compare addresses as well as pixels. In both cases the mask and the sky must move along with the
 * pixels.
 */
#include "imaging/Rotate90.h"

#include "base/image/TAImage.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/core.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TThreadsGuard;

// Source turned by a quarter into a fresh image of the exchanged size.
std::unique_ptr<TAImage> Turned(const TAImage& source, bool direction, bool withWcs = false)
{
    auto turned = std::make_unique<TAImage>();
    // The size is set before the turn, since Rotate90Into does not resize: a destination of
    // another size is left as it is.
    turned->Resize(source.Height(), source.Width(), source.IsColor());
    turned->Rotate90Into(source, direction, withWcs);
    return turned;
}

TEST(Rotate90Into, TurnsAThreeByTwoImage)
{
    TAImage source;
    test::MakeBlank(source, 3, 2, false);
    // The six pixels get the distinct values 1 to 6, rows 1 2 3 and 4 5 6, so any misplaced pixel
    // shows.
    test::PaintPlane(*source.Main, [](int32_t x, int32_t y) { return 1 + x + 3 * y; });
    const auto on = Turned(source, true);
    ASSERT_EQ(on->Width(), 2);
    ASSERT_EQ(on->Height(), 3);
    // Destination (W - 1 - y, x) = source (x, y), W = 2.
    EXPECT_EQ(on->Main->GetPixel(1, 0), source.Main->GetPixel(0, 0));
    // By the rule above, source (0, 1) lands at (2 - 1 - 1, 0) = (0, 0), which therefore holds 4.
    EXPECT_EQ(on->Main->GetPixel(0, 0), source.Main->GetPixel(0, 1));
    EXPECT_EQ(on->Main->GetPixel(1, 2), source.Main->GetPixel(2, 0));
    const auto off = Turned(source, false);
    // Destination (y, H - 1 - x) = source (x, y), H = 3.
    EXPECT_EQ(off->Main->GetPixel(0, 2), source.Main->GetPixel(0, 0));
    // Source (2, 1) lands at (1, 3 - 1 - 2) = (1, 0), which therefore holds 6.
    EXPECT_EQ(off->Main->GetPixel(1, 0), source.Main->GetPixel(2, 1));
}

// The sides 45 and 70 differ, so a mix-up of width and height cannot cancel out over two turns. A
// half turn equals a flip in both axes and comes out the same whichever way the quarters go.
TEST(Rotate90Into, EachWayOnceRestoresAndTwiceOneWayIsAHalfTurn)
{
    for (const bool color : {false, true}) {
        TAImage source;
        test::MakeBlank(source, 45, 70, color);
        FillRandom(source, 1);
        const auto back = Turned(*Turned(source, true), false);
        EXPECT_TRUE(SamePixels(*back, source)) << color;
        for (const bool direction : {false, true}) {
            const auto half = Turned(*Turned(source, direction), direction);
            TAImage flipped;
            source.CopyTo(flipped);
            flipped.FlipHorizontal(false, false);
            flipped.FlipVertical(false, false);
            EXPECT_TRUE(SamePixels(*half, flipped)) << color << " " << direction;
        }
    }
}

TEST(Rotate90Into, ALargeImageGivesTheSameOnThreads)
{
    // 600 x 600 x 3 samples exceed 1,000,000: the copy takes up to 3 threads.
    TAImage source;
    test::MakeBlank(source, 600, 600, true);
    FillRandom(source, 2);
    std::unique_ptr<TAImage> one, many;
    {
        const TThreadsGuard guard(false);
        one = Turned(source, true);
    }
    {
        const TThreadsGuard guard(true);
        many = Turned(source, true);
    }
    EXPECT_TRUE(SamePixels(*one, *many));
    // An absolute check as well: two runs that were wrong in the same way would still equal each
    // other. Source (5, 17) belongs at (599 - 17, 5).
    EXPECT_EQ(many->Red->GetPixel(599 - 17, 5), source.Red->GetPixel(5, 17));
}

// The destination's colour decides how many planes are written; with a mono source all three
// receive the main plane. The source is 4 high, so row y becomes column 3 - y.
TEST(CopyRotateTiled90, AMonoSourceFillsEveryPlaneOfAColourDestination)
{
    TAImage source, dest;
    test::MakeBlank(source, 5, 4, false);
    FillRandom(source, 3);
    dest.Resize(4, 5, true);
    CopyRotateTiled90(dest, source, true);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const float v = source.Main->GetPixel(x, y);
            EXPECT_EQ(dest.Main->GetPixel(3 - y, x), v);
            EXPECT_EQ(dest.Red->GetPixel(3 - y, x), v);
            EXPECT_EQ(dest.Blue->GetPixel(3 - y, x), v);
        }
}

// A 5 x 4 source needs a 4 x 5 destination. This one is 5 x 4, so the call must return without
// copying, and the blank 0 remains.
TEST(CopyRotateTiled90, LeavesADestinationOfTheWrongSizeAlone)
{
    TAImage source, dest;
    test::MakeBlank(source, 5, 4, false);
    FillRandom(source, 4);
    test::MakeBlank(dest, 5, 4, false);
    dest.Rotate90Into(source, true, true);
    EXPECT_EQ(dest.Main->GetPixel(2, 2), 0.0f);
}

TEST(Rotate90Into, TheMaskAndTheSkyTurnWithThePixels)
{
    TAImage source;
    test::MakeBlank(source, 30, 20, false);
    source.Wcs.InitDefault(30, 20);
    source.HasWcs = true;
    source.Mask.Allocate();
    // A single marked pixel off both centre lines, so each direction sends it to a different
    // place: (16, 25) with the flag and (3, 4) without.
    source.Mask.SetValue(25, 3, 40000);
    for (const bool direction : {true, false}) {
        const auto turned = Turned(source, direction, true);
        const int32_t x = direction ? 19 - 3 : 3;
        const int32_t y = direction ? 25 : 29 - 25;
        EXPECT_EQ(turned->Mask.GetValue(x, y), 40000) << direction;
        EXPECT_TRUE(turned->Mask.BoundsValid);
        ASSERT_TRUE(turned->HasWcs);
        double ra, dec, ra0, dec0;
        // The turned pixel must show the same sky position as source (25, 3), which holds only if
        // the sky solution is turned along with the pixels.
        turned->PixelToSkyDeg(x, y, ra, dec);
        source.PixelToSkyDeg(25.0, 3.0, ra0, dec0);
        EXPECT_NEAR(ra, ra0, 1e-9) << direction;
        EXPECT_NEAR(dec, dec0, 1e-9) << direction;
    }
}

#if defined(ORVETICA_TEST_OPENCV)
TEST(Rotate90Into, MatchesOpenCvsQuarterTurns)
{
    // Rows in memory order: with the direction flag the turn is OpenCV's
    // clockwise one (rows counted downwards), without it the other.
    TAImage source;
    test::MakeBlank(source, 77, 45, false);
    FillRandom(source, 5);
    const cv::Mat src(45, 77, CV_32F, source.Main->Data);
    for (const bool direction : {true, false}) {
        const auto turned = Turned(source, direction);
        cv::Mat expected;
        cv::rotate(src, expected, direction ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
        // The size is checked first, because at() below does not promise to catch an index outside
        // the matrix.
        ASSERT_EQ(expected.cols, turned->Width());
        for (int32_t y = 0; y < turned->Height(); ++y)
            for (int32_t x = 0; x < turned->Width(); ++x)
                ASSERT_EQ(turned->Main->GetPixel(x, y), expected.at<float>(y, x)) << direction;
    }
}
#endif

// The first margin is cut from the low x side, so new column x is old column x + 10 in the planes,
// the mask and the sky.
TEST(CropNew, CutsTheMarginsIntoANewImage)
{
    auto image = std::make_unique<TAImage>();
    test::MakeBlank(*image, 100, 50, true);
    FillRandom(*image, 6);
    image->Wcs.InitDefault(100, 50);
    image->HasWcs = true;
    image->Header.SetImageFormat(100, 50, 16, true);
    image->Header.SetString("OBJECT", "M 42", true);
    image->Mask.Allocate();
    image->Mask.SetValue(15, 5, 65535);
    TAImage original;
    // CropNew replaces the image behind the pointer, so the comparisons need a full copy made
    // beforehand.
    image->CopyTo(original);
    TAImage::CropNew(image, 10, 0, 0, 0);
    ASSERT_EQ(image->Width(), 90);
    ASSERT_EQ(image->Height(), 50);
    EXPECT_EQ(image->Blue->GetPixel(0, 7), original.Blue->GetPixel(10, 7));
    EXPECT_EQ(image->Main->GetPixel(89, 49), original.Main->GetPixel(99, 49));
    EXPECT_EQ(image->Mask.GetValue(5, 5), 65535);
    EXPECT_TRUE(image->Header.HasKey("OBJECT"));
    double ra, dec, ra0, dec0;
    image->PixelToSkyDeg(0.0, 0.0, ra, dec);
    original.PixelToSkyDeg(10.0, 0.0, ra0, dec0);
    EXPECT_NEAR(ra, ra0, 1e-9);
    EXPECT_NEAR(dec, dec0, 1e-9);
}

// With no margin above zero nothing is cut, and the pointer must still hold the same object.
// Negative margins alone do not enlarge an image.
TEST(CropNew, KeepsTheImageWithoutAPositiveMargin)
{
    auto image = std::make_unique<TAImage>();
    const TAImage* before = image.get();
    TAImage::CropNew(image, 0, 0, 0, 0);
    EXPECT_EQ(image.get(), before);
    TAImage::CropNew(image, -3, 0, -1, -2);
    EXPECT_EQ(image.get(), before);
}

TEST(CropNew, ANegativeMarginAddsOutOfRangePixels)
{
    auto image = std::make_unique<TAImage>();
    test::MakeBlank(*image, 20, 10, false);
    image->Main->Fill(5.0f);
    image->SetOutOfRangeValue(-1.0f);
    // The margins come as low x, a row margin, high x, the other row margin. The width is 20 + 2 -
    // 4 = 18 and the height 10 - 3 - 0 = 7. The positive margins make the crop go ahead, and the
    // negative one is then applied as well.
    TAImage::CropNew(image, -2, 3, 4, 0);
    ASSERT_EQ(image->Width(), 18);
    ASSERT_EQ(image->Height(), 7);
    // New columns 0 and 1 stand for old columns -2 and -1 and get the out-of-range value; new
    // column 2 is old column 0.
    EXPECT_EQ(image->Main->GetPixel(0, 0), -1.0f);
    EXPECT_EQ(image->Main->GetPixel(1, 6), -1.0f);
    EXPECT_EQ(image->Main->GetPixel(2, 0), 5.0f);
    EXPECT_EQ(image->Main->GetPixel(17, 6), 5.0f);
}

TEST(CropNew, RaisesAndKeepsTheImageWhenMemoryIsShort)
{
    auto image = std::make_unique<TAImage>();
    test::MakeBlank(*image, 200, 100, false);
    const TAImage* before = image.get();
    // Set after the source image exists, so that it is the new image that cannot be had.
    const test::AllocationGate gate(0, 0);
    try {
        TAImage::CropNew(image, 10, 10, 10, 10);
        FAIL() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
    // The owner must keep its old image when the crop raises, so the pointer may be replaced only
    // once the new image is complete.
    EXPECT_EQ(image.get(), before);
    EXPECT_EQ(image->Width(), 200);
}

} // namespace
} // namespace ov
