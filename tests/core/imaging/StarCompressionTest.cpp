#include "imaging/StarCompression.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/imaging/StarRepairTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace ov::star_compression_test {

using test::FieldSky;
using test::FieldSkyAt;
using test::ListStars;
using test::MakeField;
using test::SamePixels;
using test::TThreadsGuard;
using test::TTrueStar;

TEST(DirectionalMinimum, TakesTheNeighboursAlongTheAngle)
{
    TBWImage p;
    p.SetSize(3, 3);
    // Rows: NW N NE / W C E / SW S SE.
    const float v[9] = {70, 90, 60, 10, 100, 20, 80, 95, 50};
    std::copy(v, v + 9, p.Data);
    const float ne = 60 * 0.45f + (90 + 20) * 0.275f;
    const float se = 50 * 0.45f + (95 + 20) * 0.275f;
    const float sw = 80 * 0.45f + (95 + 10) * 0.275f;
    const float nw = 70 * 0.45f + (90 + 10) * 0.275f;
    const TDirectionalMinimum m0 = DirectionalMinimum(p, 1, 1, 0);
    EXPECT_FLOAT_EQ(m0.Round, 10.0f);
    EXPECT_FLOAT_EQ(m0.Directional, 10.0f);
    const struct
    {
        int32_t Angle;
        float A, B;
    } cases[] = {{45, se, nw}, {90, 95, 90}, {135, sw, ne}, {180, 20, 10}};
    for (const auto& c : cases)
        EXPECT_NEAR(DirectionalMinimum(p, 1, 1, c.Angle).Directional, std::min({100.0f, c.A, c.B}), 1e-3)
            << c.Angle;
    // Between two directions the neighbours are interpolated: 22.5 degrees
    // (rounded 23) lies between E and SE', W and NW'.
    const float t = 23 * 0.02222222f;
    EXPECT_NEAR(DirectionalMinimum(p, 1, 1, 23).Directional,
                std::min({100.0f, se * t + 20 * (1 - t), nw * t + 10 * (1 - t)}), 1e-3);
    // At the edge the reads are clamped: W of the corner is the corner itself.
    EXPECT_FLOAT_EQ(DirectionalMinimum(p, 0, 0, 0).Directional, 70.0f);
}

// The second moment of the light above the true sky within 3 pixels of (X, Y):
// the star's core, which the compression narrows (its wings may keep more of
// the remaining light).
double SecondMoment(const TBWImage& p, int32_t x0, int32_t y0)
{
    double m = 0.0, f = 0.0;
    for (int32_t y = y0 - 3; y <= y0 + 3; ++y)
        for (int32_t x = x0 - 3; x <= x0 + 3; ++x) {
            const double r2 = (x - x0) * (x - x0) + (y - y0) * (y - y0);
            if (r2 > 9) continue;
            const double v = p.GetPixel(x, y) - FieldSkyAt(x, y);
            m += r2 * v;
            f += v;
        }
    return m / f;
}

// Bright stars at whole pixels, 40 pixels apart.
struct TCompressionField : test::TListedField
{
    TCompressionField() : TListedField(300, 200, 40, 20000, 1.5, true, 8, 5) {}
};

TEST(CompressStars, ShrinksEveryStarAndKeepsItsCentre)
{
    const TCompressionField field;
    TAImage image;
    field.Image.CopyTo(image);
    CompressStars(image, nullptr, nullptr, field.List, 50, false, 0, 30);
    for (const TTrueStar& s : field.Stars) {
        const int32_t x = static_cast<int32_t>(s.X);
        const int32_t y = static_cast<int32_t>(s.Y);
        EXPECT_EQ(image.Main->GetPixel(x, y), field.Image.Main->GetPixel(x, y));
        EXPECT_LT(SecondMoment(*image.Main, x, y), 0.85 * SecondMoment(*field.Image.Main, x, y));
    }
    // Nothing is raised (beyond the rounding of the mix).
    for (int32_t i = 0; i < image.PixelCount(); ++i)
        ASSERT_LE(image.Main->Data[i], field.Image.Main->Data[i] + 1e-3f);
}

TEST(CompressStars, TheDirectionalMinimumWorksAlongItsAngle)
{
    const TCompressionField field;
    TAImage round, along;
    field.Image.CopyTo(round);
    field.Image.CopyTo(along);
    CompressStars(round, &field.Image, nullptr, field.List, 50, false, 0, 0);
    CompressStars(along, &field.Image, nullptr, field.List, 50, false, 1, 0);
    for (const TTrueStar& s : field.Stars) {
        const int32_t x = static_cast<int32_t>(s.X);
        const int32_t y = static_cast<int32_t>(s.Y);
        const auto drop = [&](const TAImage& image, int32_t dx, int32_t dy) {
            return field.Image.Main->GetPixel(x + dx, y + dy) - image.Main->GetPixel(x + dx, y + dy);
        };
        // Along x as deep as the round minimum, across it far less.
        EXPECT_NEAR(drop(along, 2, 0), drop(round, 2, 0), 0.1 * drop(round, 2, 0));
        EXPECT_LT(drop(along, 0, 2), 0.5 * drop(round, 0, 2));
    }
}

TEST(CompressStars, StrengthsAboveFiftyRunASecondPassOnTheFirst)
{
    const TCompressionField field;
    for (const double strength : {40.0, 75.0}) {
        TAImage image;
        field.Image.CopyTo(image);
        TBWImage work;
        CompressStars(image, &field.Image, &work, field.List, strength, true, 1, 60);

        TBWImage expected, first;
        field.Image.Main->AssignTo(expected);
        CompressStarsBW(expected, *field.Image.Main, field.List, std::min(2 * strength, 100.0), true, 1, 60);
        if (strength > 50) {
            expected.AssignTo(first);
            CompressStarsBW(expected, first, field.List, 2 * (strength - 50), true, 1, 60);
        }
        EXPECT_TRUE(SamePixels(*image.Main, expected)) << strength;
    }
}

TEST(CompressStars, AnEmptyListChangesNothing)
{
    TAImage source, image;
    source.Resize(50, 40, true);
    test::FillRandom(source, 3);
    source.CopyTo(image);
    TStarList list;
    CompressStars(image, &source, nullptr, list, 100, false, 0, 0);
    EXPECT_TRUE(SamePixels(image, source));
}

TEST(CompressStars, FieldModesLeaveTheCentreStarAndCompressTheEdges)
{
    const std::vector<TTrueStar> stars = {{150, 100, 20000, 1.5}, {20, 20, 20000, 1.5}};
    TAImage source, image;
    MakeField(source, 301, 201, stars, FieldSky(6));
    TStarList list;
    ListStars(stars, 8, list);
    source.CopyTo(image);
    CompressStars(image, &source, nullptr, list, 50, false, 2, 1);
    // The star at the centre of the field gets no correction at all.
    for (int32_t y = 92; y <= 108; ++y)
        for (int32_t x = 142; x <= 158; ++x)
            ASSERT_EQ(image.Main->GetPixel(x, y), source.Main->GetPixel(x, y));
    EXPECT_LT(SecondMoment(*image.Main, 20, 20), SecondMoment(*source.Main, 20, 20));
}

TEST(CompressStarsBW, ManyStarsGiveTheSameResultOnAnyNumberOfThreads)
{
    // 1089 stars far enough apart not to touch.
    const test::TListedField field(476, 476, 14, 8000, 1.2, false, 6, 7);
    ASSERT_GE(field.List.Count(), 1000);
    const TAImage& source = field.Image;
    const TStarList& list = field.List;
    TBWImage one, many;
    source.Main->AssignTo(one);
    source.Main->AssignTo(many);
    {
        const TThreadsGuard off(false);
        CompressStarsBW(one, *source.Main, list, 100, false, 0, 0);
    }
    {
        const TThreadsGuard on(true);
        CompressStarsBW(many, *source.Main, list, 100, false, 0, 0);
    }
    EXPECT_TRUE(SamePixels(one, many));
    EXPECT_FALSE(SamePixels(one, *source.Main));
}

TEST(CompressStarsBW, OverlappingStarsOnManyThreadsStayBetweenMinimumAndSource)
{
    // Stars 6 pixels apart: their boxes overlap, and threads store the shared
    // pixels concurrently.
    const test::TListedField field(200, 200, 6, 6000, 1.2, false, 6, 8);
    ASSERT_GE(field.List.Count(), 1000);
    const TAImage& source = field.Image;
    const TStarList& list = field.List;
    TBWImage dest;
    source.Main->AssignTo(dest);
    const TThreadsGuard on(true);
    CompressStarsBW(dest, dest, list, 100, false, 1, 45);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const float v = dest.GetPixel(x, y);
            ASSERT_LE(v, source.Main->GetPixel(x, y) + 1e-3f);
            ASSERT_GE(v, DirectionalMinimum(*source.Main, x, y, 45).Round - 1e-3f);
        }
}

} // namespace ov::star_compression_test
