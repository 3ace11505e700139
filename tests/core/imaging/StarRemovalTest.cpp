#include "imaging/StarRemoval.h"
#include "imaging/StarSky.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/StarRepairTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace ov::star_removal_test {

using test::AddListedStar;
using test::FieldSky;
using test::FieldSkyAt;
using test::kFieldSigma;
using test::ListStars;
using test::MakeField;
using test::PaintPlane;
using test::SamePixels;
using test::TTrueStar;

TEST(StarSizeClass, FollowsTheMeanSide)
{
    const struct
    {
        int32_t W, H, Class;
    } cases[] = {{100, 100, 5},   {900, 698, 5},    {900, 700, 7},
                 {1500, 1300, 9}, {2000, 2000, 11}, {3000, 2600, 13}};
    for (const auto& c : cases) {
        TBWImage p;
        p.SetSize(c.W, c.H);
        EXPECT_EQ(StarSizeClass(p), c.Class) << c.W << " x " << c.H;
    }
}

TEST(AnnulusLevel, TakesTheRobustMeanOfTheEvenPixelsOfTheRing)
{
    TBWImage p;
    p.SetSize(60, 60);
    // Each pixel holds its squared distance from (30, 30) plus 1000 where x
    // or y is odd, so only the even pixels of the ring can be taken.
    PaintPlane(p, [](int32_t x, int32_t y) {
        return (x - 30) * (x - 30) + (y - 30) * (y - 30) + ((x | y) & 1 ? 1000 : 0);
    });
    // d = 2 + 1 + 0.25: the ring round(3.2^2) = 10 < s <= round(5.25^2) = 28,
    // whose even pixels lie at s = 16, 20 and 16 (four each, eight at 20)...
    std::vector<float> ring;
    for (int32_t y = 20; y <= 40; y += 2)
        for (int32_t x = 20; x <= 40; x += 2) {
            const int32_t s = (x - 30) * (x - 30) + (y - 30) * (y - 30);
            if (s > 10 && s <= 28) ring.push_back(static_cast<float>(s));
        }
    ASSERT_EQ(ring.size(), 12u);
    // ... so the level is that of 16 (4 x), 20 (8 x): the middle third of
    // the sorted values, after the tercile rejection, is all 20.
    EXPECT_FLOAT_EQ(AnnulusLevel(p, 30, 30, 4, 1, 4), 20.0f);
    // A flat plane gives its value, also at the edge (mirrored reads).
    p.Fill(7.0f);
    EXPECT_FLOAT_EQ(AnnulusLevel(p, 0, 59, 9, 1, 15), 7.0f);
}

TEST(StarRadius, GrowsWhileTheStarStandsAboveItsSky)
{
    TBWImage p;
    p.SetSize(80, 80);
    // A square plateau of half-side 5 at 500 on a sky of 100. The first ring
    // (inner 5) is mostly sky; the cross reaches k + 1 = 5, so the radius is
    // 5 + 1 + 2 = 8 and the next round (inner 17) sees only sky and ends.
    PaintPlane(
        p, [](int32_t x, int32_t y) { return std::abs(x - 40) <= 5 && std::abs(y - 40) <= 5 ? 500 : 100; });
    const TStarRadius r = StarRadius(p, 40, 40, 5, 1, 15, 13, 20.0f);
    EXPECT_EQ(r.Radius, 8);
    EXPECT_FLOAT_EQ(r.Level, 100.0f);
    // Nothing above the sky: k stays 1.
    p.Fill(30.0f);
    const TStarRadius flat = StarRadius(p, 40, 40, 5, 1, 15, 13, 20.0f);
    EXPECT_EQ(flat.Radius, 3);
    EXPECT_FLOAT_EQ(flat.Level, 30.0f);
}

// The deviations of the star discs of radius R from the true sky.
struct TDiscErrors
{
    double WorstMean = 0.0;
    double WorstPixel = 0.0;
};
TDiscErrors DiscErrors(const TBWImage& p, const std::vector<TTrueStar>& stars, double r)
{
    TDiscErrors e;
    for (const TTrueStar& s : stars) {
        double sum = 0.0;
        int32_t n = 0;
        for (int32_t y = static_cast<int32_t>(s.Y - r); y <= s.Y + r; ++y)
            for (int32_t x = static_cast<int32_t>(s.X - r); x <= s.X + r; ++x) {
                if (std::hypot(x - std::nearbyint(s.X), y - std::nearbyint(s.Y)) > r) continue;
                const double d = p.GetPixel(x, y) - FieldSkyAt(x, y);
                e.WorstPixel = std::max(e.WorstPixel, std::fabs(d));
                sum += d;
                ++n;
            }
        e.WorstMean = std::max(e.WorstMean, std::fabs(sum / n));
    }
    return e;
}

TEST(RemoveStars, PaintsEveryStarOverWithItsSky)
{
    const test::TListedField listed(400, 300, 40, 20000, 1.5, false, 8, 3);
    const std::vector<TTrueStar>& stars = listed.Stars;
    const TAImage& field = listed.Image;
    const TStarList& list = listed.List;
    // Before: the peaks stand about 140 sigma above the sky.
    ASSERT_GT(DiscErrors(*field.Main, stars, 5).WorstPixel, 100 * kFieldSigma);
    const struct
    {
        double Size;
        bool Adaptive, Gradient;
    } modes[] = {{100, false, false}, {100, false, true}, {100, true, false}, {0, false, true}};
    for (const auto& m : modes) {
        SCOPED_TRACE(testing::Message() << m.Size << " " << m.Adaptive << " " << m.Gradient);
        TAImage image;
        field.CopyTo(image);
        RemoveStars(image, &field, list, m.Size, m.Adaptive, m.Gradient);
        // The sky level of 150 ring samples is off by up to half a sigma,
        // the fill noise comes from the process-wide generator and differs
        // from run to run, and its sigma, measured from a ring that starts
        // inside the star, comes out above the sky's: the bounds leave room
        // for all three.
        const TDiscErrors e = DiscErrors(*image.Main, stars, 5);
        EXPECT_LT(e.WorstMean, 1.5 * kFieldSigma);
        EXPECT_LT(e.WorstPixel, 8 * kFieldSigma);
        // Far from every star nothing changes.
        EXPECT_EQ(image.Main->GetPixel(20, 20), field.Main->GetPixel(20, 20));
    }
}

TEST(RemoveStars, DiscRadiusComesFromTheSmallerOfFWHMAndAperture)
{
    TAImage source, image;
    source.Resize(100, 100, false);
    test::FillRandom(*source.Main, 5, 900, 1100);
    source.CopyTo(image);
    TStarList list;
    // Size 50, FWHM 4 and aperture byte 5: radius round(min(4, 6)) = 4.
    AddListedStar(list, 50, 50, 4, 5);
    RemoveStars(image, &source, list, 50, false, false);
    const TBWImage& p = *image.Main;
    const TBWImage& s = *source.Main;
    const std::pair<int32_t, int32_t> inside[] = {{53, 50}, {54, 50}, {54, 52}, {50, 46}};
    const std::pair<int32_t, int32_t> outside[] = {{55, 50}, {55, 51}, {50, 55}, {46, 46}};
    for (const auto& [x, y] : inside)
        EXPECT_NE(p.GetPixel(x, y), s.GetPixel(x, y)) << x << "," << y;
    for (const auto& [x, y] : outside)
        EXPECT_EQ(p.GetPixel(x, y), s.GetPixel(x, y)) << x << "," << y;
}

TEST(RemoveStars, AnEmptyListOrAStarOffThePlaneChangesNothing)
{
    TAImage source, image;
    source.Resize(64, 48, true);
    test::FillRandom(source, 8);
    source.CopyTo(image);
    TStarList list;
    RemoveStars(image, &source, list, 100, false, false);
    EXPECT_TRUE(SamePixels(image, source));
    AddListedStar(list, -500, 20, 3, 6);
    AddListedStar(list, 30, 9000, 3, 6);
    RemoveStars(image, &source, list, 100, true, true);
    EXPECT_TRUE(SamePixels(image, source));
}

TEST(RemoveStars, StoresFollowTheMask)
{
    const std::vector<TTrueStar> stars = {{30, 30, 20000, 1.5}, {70, 30, 20000, 1.5}};
    TAImage source, image;
    MakeField(source, 100, 60, stars, FieldSky(4));
    source.Mask.Allocate();
    source.Mask.FillEllipse(0, 0, 49, 59, TAMask::kFull, false);
    source.CopyTo(image);
    TStarList list;
    ListStars(stars, 8, list);
    RemoveStars(image, &source, list, 100, false, false);
    // The selected star is gone, the other one untouched.
    EXPECT_LT(std::fabs(image.Main->GetPixel(30, 30) - FieldSkyAt(30, 30)), 5 * kFieldSigma);
    for (int32_t y = 20; y < 40; ++y)
        for (int32_t x = 60; x < 80; ++x)
            ASSERT_EQ(image.Main->GetPixel(x, y), source.Main->GetPixel(x, y));
}

} // namespace ov::star_removal_test
