/*
 * Checks the repair of saturated columns, trails and star discs on synthetic skies whose true
 * level is known at each pixel. The filter tests build a sky, paint saturated pixels or a star
 * into it, run the repair and compare the mended places with FieldSkyAt and the rest with an
 * untouched copy. DebloomFilter works from the pixels alone, while DebloomStars starts from the
 * positions in a star list and needs the trail's direction. The last test covers CentreByBalance,
 * which shifts a position through a TLineView along rows or columns.
 */
#include "imaging/Deblooming.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/StarRepairTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace ov::deblooming_test {

using test::AddListedStar;
using test::FieldSky;
using test::FieldSkyAt;
using test::kFieldSigma;
using test::MakeField;
using test::PaintPlane;
using test::SamePixels;
using test::TTrueStar;

constexpr float kFull = 65535.0f;

// A 211 x 160 sky whose pixels Bloom(x, y) are saturated; transposed with
// Across (the trail then runs along a row). The width keeps the even spread
// of the level samples from missing a column.
template <class Bloom> void MakeBloomedSky(TAImage& image, bool across, Bloom bloom)
{
    // The sky comes first and the saturated pixels are painted over it. The size stays 211 x 160
    // in both directions; just the arguments of bloom are swapped, so a star at (100, 80) ends up
    // at (80, 100).
    MakeField(image, 211, 160, {}, FieldSky(21));
    for (int32_t y = 0; y < 160; ++y)
        for (int32_t x = 0; x < 211; ++x)
            if (across ? bloom(y, x) : bloom(x, y)) *image.Main->PixelPtr(x, y) = kFull;
}

TEST(DebloomFilter, ReplacesAOnePixelSaturatedColumnBySky)
{
    TAImage source, image;
    MakeBloomedSky(source, false, [](int32_t x, int32_t y) { return x == 100 && y >= 30 && y <= 130; });
    source.CopyTo(image);
    DebloomFilter(image, nullptr, 0, false);
    // The pixels carry noise, so the repaired column is held to the sky level within three sigma
    // and not to an exact value.
    for (int32_t y = 30; y <= 130; ++y)
        EXPECT_NEAR(image.Main->GetPixel(100, y), FieldSkyAt(100, y), 3 * kFieldSigma) << y;
    for (int32_t y = 0; y < 160; ++y)
        for (int32_t x = 0; x < 211; ++x)
            if (x != 100) {
                // Outside the column equality is exact: the filter may not smooth or rewrite the
                // neighbours.
                ASSERT_EQ(image.Main->GetPixel(x, y), source.Main->GetPixel(x, y)) << x << "," << y;
            }
}

TEST(DebloomFilter, CopiesFirstWhenAskedAndNeedsFiftySamples)
{
    TAImage source, image;
    MakeBloomedSky(source, false, [](int32_t x, int32_t y) { return x == 40 && y > 20 && y < 90; });
    image.Resize(211, 160, false);
    image.Main->Fill(0.0f);
    DebloomFilter(image, &source, 0, false);
    // Without the copy flag just the repaired pixels are written, so the rest of the target keeps
    // its zeros. With the flag the source's other pixels arrive too.
    EXPECT_EQ(image.Main->GetPixel(5, 5), 0.0f);
    EXPECT_NEAR(image.Main->GetPixel(40, 50), FieldSkyAt(40, 50), 3 * kFieldSigma);
    DebloomFilter(image, &source, 0, true);
    EXPECT_EQ(image.Main->GetPixel(5, 5), source.Main->GetPixel(5, 5));

    TAImage small, before;
    // 7 x 7 gives 49 pixels, one short of the fifty samples needed, so even the saturated column
    // at x = 3 must stay.
    small.Resize(7, 7, false);
    PaintPlane(*small.Main, [](int32_t x, int32_t y) { return x == 3 ? kFull : 100 + x + 7 * y; });
    small.CopyTo(before);
    DebloomFilter(small, nullptr, 0, false);
    EXPECT_TRUE(SamePixels(small, before));
}

// A saturated star at (100, 80) with a trail three pixels wide running 50
// pixels from it along the columns (rows when Across).
bool StarAndTrail(int32_t x, int32_t y)
{
    // The trail covers x from 99 to 101 and y from 30 to 130; the disc of radius 3.5 sits in its
    // middle.
    return std::hypot(x - 100, y - 80) <= 3.5 || (std::abs(x - 100) <= 1 && std::abs(y - 80) <= 50);
}

TEST(DebloomStars, FollowsTheTrailBothWaysAlongColumnsOrRows)
{
    for (const bool vertical : {true, false}) {
        SCOPED_TRACE(vertical);
        TAImage source, image;
        MakeBloomedSky(source, !vertical, StarAndTrail);
        source.CopyTo(image);
        TStarList list;
        if (vertical)
            AddListedStar(list, 100, 80, 5, 12);
        else
            AddListedStar(list, 80, 100, 5, 12);
        DebloomStars(image, nullptr, list, 0, vertical, false);
        for (int32_t along = 30; along <= 130; ++along) {
            // Near the star the disc repair is at work as well, so the trail is judged from 15
            // pixels outwards.
            if (std::abs(along - 80) < 15) continue;
            for (int32_t across = 99; across <= 101; ++across) {
                const int32_t x = vertical ? across : along;
                const int32_t y = vertical ? along : across;
                EXPECT_NEAR(image.Main->GetPixel(x, y), FieldSkyAt(x, y), 5 * kFieldSigma) << x << "," << y;
            }
        }
        // The star's disc is refilled from its profile, which leaves the
        // trail's direction out: ten pixels along the trail lies sky.
        const int32_t sx = vertical ? 100 : 90;
        const int32_t sy = vertical ? 90 : 100;
        EXPECT_NEAR(image.Main->GetPixel(sx, sy), FieldSkyAt(sx, sy), 5 * kFieldSigma);
        // Far from the trail nothing changes.
        EXPECT_EQ(image.Main->GetPixel(20, 20), source.Main->GetPixel(20, 20));
        // The trail ends at 130, so a pixel at 150 on its axis must stay as it was: the repair has
        // to stop where the saturation stops.
        EXPECT_EQ(image.Main->GetPixel(vertical ? 100 : 150, vertical ? 150 : 100),
                  source.Main->GetPixel(vertical ? 100 : 150, vertical ? 150 : 100));
    }
}

TEST(DebloomStars, ALevelAboveThePeakOnlyTouchesTheStarsNeighbourhood)
{
    const std::vector<TTrueStar> stars = {{60.0, 40.0, 30000, 1.5}};
    TAImage source, image;
    MakeField(source, 120, 90, stars, FieldSky(22));
    source.CopyTo(image);
    TStarList list;
    AddListedStar(list, 60, 40, 3.5f, 8);
    // No pixel reaches a level of 1e6, so there is no trail to follow; what changes comes from the
    // repair of the star itself.
    DebloomStars(image, &source, list, 1e6, true, false);
    int32_t changed = 0;
    for (int32_t y = 0; y < 90; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            if (image.Main->GetPixel(x, y) == source.Main->GetPixel(x, y)) continue;
            ++changed;
            EXPECT_LE(std::hypot(x - 60, y - 40), 4.5) << x << "," << y;
        }
    // Without this lower bound a call that did nothing would pass the distance check.
    EXPECT_GT(changed, 20);
    // A level below the plane's median does nothing.
    source.CopyTo(image);
    DebloomStars(image, &source, list, 1, true, false);
    EXPECT_TRUE(SamePixels(image, source));
}

TEST(CentreByBalance, MovesTowardsTheBrighterSide)
{
    TBWImage p;
    p.SetSize(40, 40);
    for (const double centre : {20.0, 20.6, 19.3}) {
        // A round Gaussian spot with a sigma of 3, centred on y = 15 in each round. The search
        // starts at (20, 15), so just the x position is off, by 0, 0.6 or -0.7.
        PaintPlane(p, [&](int32_t x, int32_t y) {
            return 100 + 1000 * std::exp(-((x - centre) * (x - centre) + (y - 15.0) * (y - 15.0)) / 18.0);
        });
        double u = 20.0;
        double v = 15.0;
        CentreByBalance(TLineView(p, false), u, v, 1, 6);
        EXPECT_DOUBLE_EQ(v, 15.0) << centre;
        // An exactly centred spot is balanced on both sides, so the position may not drift.
        if (centre == 20.0) {
            EXPECT_DOUBLE_EQ(u, 20.0);
        }
        if (centre > 20.0) {
            EXPECT_GT(u, 20.0);
        }
        if (centre < 20.0) {
            EXPECT_LT(u, 20.0);
        }
        // One call shifts the position by less than a pixel, whichever side is brighter.
        EXPECT_LT(std::fabs(u - 20.0), 1.0);
        // Seen along the columns the roles change: the line moves.
        double lu = 15.0;
        double lv = 20.0;
        // With the view turned, the first coordinate is y and the second is x. It is still x that
        // moves, but now as the line number lv, while lu stays at 15.
        CentreByBalance(TLineView(p, true), lu, lv, 1, 6);
        EXPECT_DOUBLE_EQ(lu, 15.0);
        if (centre > 20.0) {
            EXPECT_GT(lv, 20.0);
        }
        if (centre < 20.0) {
            EXPECT_LT(lv, 20.0);
        }
    }
}

} // namespace ov::deblooming_test
