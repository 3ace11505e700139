/*
 * Draws synthetic star fields, moves them by a known map and checks that the alignment routines of
 * TAImage find that map again. FieldStars supplies the true stars, Turn and Moved carry them, and
 * MakeImage draws them on a noisy sky, so results are compared with true positions and not with
 * measured ones. Directions differ between routines: the shift searches tell how far the other
 * image's stars have moved, while the align matrices carry the other image back onto this one.
 * Fields with few stars test the fallback to light centroids.
 */
#include "astrometry/StarAlignment.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/geometry/TPoly2D.h"
#include "base/image/TAImage.h"

#include "PatternFields.h"
#include "SyntheticStars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace ov {
namespace {

using test::TTrueStar;

constexpr int32_t kW = 500;
constexpr int32_t kH = 400;

std::vector<TTrueStar> FieldStars(uint32_t seed, int32_t count = 40)
{
    return test::RandomStars(count, kW, kH, 12.0, 4000.0, 40000.0, 1.2, 1.6, seed);
}

// The stars carried through Map (pixel to pixel).
std::vector<TTrueStar> Moved(std::vector<TTrueStar> stars, const std::function<void(double&, double&)>& map)
{
    // The list was passed by value, so the caller keeps the unmoved stars as the truth to compare
    // with.
    for (TTrueStar& s : stars)
        map(s.X, s.Y);
    return stars;
}

// Turned by Deg degrees about the image centre, then shifted.
std::function<void(double&, double&)> Turn(double deg, double dx, double dy)
{
    // Captures by copy, because the returned function outlives the arguments.
    return [=](double& x, double& y) {
        // The centre is that of the pixel grid, (249.5, 199.5), as pixel centres have whole
        // coordinates from 0 to 499 and 0 to 399.
        const double a = deg * M_PI / 180.0, cx = (kW - 1) / 2.0, cy = (kH - 1) / 2.0;
        // Both offsets are taken before x is overwritten; the line for y would otherwise use the
        // turned x.
        const double u = x - cx, v = y - cy;
        x = std::cos(a) * u - std::sin(a) * v + cx + dx;
        y = std::sin(a) * u + std::cos(a) * v + cy + dy;
    };
}

void MakeImage(TAImage& image, const std::vector<TTrueStar>& stars, uint32_t seed)
{
    // The sky level of 200 is relied on by the AddAligned tests. The seed drives the noise only,
    // so two images of one field can differ in noise.
    test::MakeField(image, kW, kH, stars, test::NoisySky(200.0, 4.0, seed));
}

TEST(FindShiftByStars, GivesTheOtherImagesShift)
{
    const auto stars = FieldStars(1);
    TAImage reference, other;
    MakeImage(reference, stars, 2);
    MakeImage(other, Moved(stars, Turn(0.0, 10.0, -5.0)), 3);
    float dx, dy;
    // The sign follows the stars: they stand 10 pixels further right and 5 less in y in the other
    // image.
    ASSERT_TRUE(reference.FindShiftByStars(other, dx, dy));
    EXPECT_NEAR(dx, 10.0f, 0.05f);
    EXPECT_NEAR(dy, -5.0f, 0.05f);
    // A turn beyond 5 degrees is no shift.
    MakeImage(other, Moved(stars, Turn(8.0, 0.0, 0.0)), 3);
    EXPECT_FALSE(reference.FindShiftByStars(other, dx, dy));
    // A refused match also clears the shift that the first search left in dx and dy.
    EXPECT_EQ(dx, 0.0f);
    EXPECT_EQ(dy, 0.0f);
    float angle;
    ASSERT_TRUE(reference.FindShiftRotationByStars(other, 10.0f, dx, dy, angle));
    // The turn about the pixel grid's centre leaves no shift; the found
    // transform maps the other image back, so its angle is the turn.
    EXPECT_NEAR(angle * 180.0 / M_PI, 8.0, 0.02);
    EXPECT_NEAR(dx, 0.0f, 0.1f);
    EXPECT_NEAR(dy, 0.0f, 0.1f);
}

TEST(FindShiftByStars, FewStarsFallBackOnTheLightCentroids)
{
    const std::vector<TTrueStar> two = {{150.0, 150.0, 30000.0, 1.4}, {330.0, 240.0, 20000.0, 1.4}};
    TAImage reference, other;
    test::MakeField(reference, kW, kH, two, test::QuietSky(100.0));
    // Turned by 20 degrees: the segments refuse it, the centroids see the shift.
    test::MakeField(other, kW, kH, Moved(two, Turn(20.0, 6.0, 4.0)), test::QuietSky(100.0));
    double cx, cy;
    ASSERT_TRUE(reference.ShiftByCentroid(other, cx, cy));
    const auto centroid = [](const std::vector<TTrueStar>& s) {
        const double f = s[0].Flux + s[1].Flux;
        return std::make_pair((s[0].X * s[0].Flux + s[1].X * s[1].Flux) / f,
                              (s[0].Y * s[0].Flux + s[1].Y * s[1].Flux) / f);
    };
    // The map is linear, so the centroid moves like a star. It starts at (222, 186), off the image
    // centre, so the turn moves it as well: the shift is about (12.28, -4.59), not the (6, 4)
    // given to Turn.
    const auto a = centroid(two), b = centroid(Moved(two, Turn(20.0, 6.0, 4.0)));
    EXPECT_NEAR(cx, b.first - a.first, 0.05);
    EXPECT_NEAR(cy, b.second - a.second, 0.05);
    // Centroid shifts come in steps of 1/50 pixel, so 50 times the value is whole.
    EXPECT_EQ(std::round(cx * 50.0), cx * 50.0);
    float dx, dy;
    // With the segments out of play, the result must be exactly the centroid shift, only as float.
    ASSERT_TRUE(reference.FindShiftByStars(other, dx, dy));
    EXPECT_FLOAT_EQ(dx, static_cast<float>(cx));
    EXPECT_FLOAT_EQ(dy, static_cast<float>(cy));
    // Light that moved by more than 70 % of the width is no shift.
    const std::vector<TTrueStar> farLeft = {{20.0, 200.0, 30000.0, 1.4}, {22.0, 260.0, 30000.0, 1.4}};
    const std::vector<TTrueStar> farRight = {{470.0, 200.0, 30000.0, 1.4}, {474.0, 150.0, 30000.0, 1.4}};
    test::MakeField(reference, kW, kH, farLeft, test::QuietSky(100.0));
    test::MakeField(other, kW, kH, farRight, test::QuietSky(100.0));
    // The centroids lie at x = 21 and x = 472, so the shift of 451 exceeds 70% of 500, which is
    // 350.
    EXPECT_FALSE(reference.FindShiftByStars(other, dx, dy));
    EXPECT_EQ(dx, 0.0f);
}

TEST(CentroidShiftCheck, RoundsToAFiftiethAndLimitsTheShift)
{
    TAImage image;
    // For 100 x 50 pixels the limits are 70 in x and 35 in y.
    image.Resize(100, 50, false);
    struct TCase
    {
        double Bx, By;
        double Dx, Dy;
        bool Ok;
    };
    // Halves round to the even step: 0.01 is 0.5 steps and becomes 0, while -0.03 is -1.5 steps
    // and becomes -2, that is -0.04. A shift of exactly the limit is refused.
    for (const TCase c : {TCase{0.013, 0.0, 0.02, 0.0, true}, TCase{0.01, -0.03, 0.0, -0.04, true},
                          TCase{69.9, 34.9, 69.9, 34.9, true}, TCase{70.0, 0.0, 70.0, 0.0, false},
                          TCase{0.0, -35.0, 0.0, -35.0, false}}) {
        double dx, dy;
        EXPECT_EQ(CentroidShiftCheck(0.0, 0.0, c.Bx, c.By, image, dx, dy), c.Ok) << c.Bx;
        // A refused shift is still handed back, so callers must look at the result and not at zero
        // values.
        EXPECT_NEAR(dx, c.Dx, 1e-12);
        EXPECT_NEAR(dy, c.Dy, 1e-12);
    }
}

TEST(FindAlignMatrix, CarriesTheOtherImageOntoThisOne)
{
    const auto stars = FieldStars(5);
    const auto map = Turn(30.0, 14.0, -9.0);
    TAImage reference, other;
    // Here the reference holds the moved stars and the other image the original ones, so the
    // matrix must equal the map itself, not its inverse.
    MakeImage(reference, Moved(stars, map), 6);
    MakeImage(other, stars, 7);
    TAlignMatrix m;
    ASSERT_TRUE(reference.FindAlignMatrix(other, 2, false, m));
    for (const TTrueStar& s : stars) {
        double x = s.X, y = s.Y, u, v;
        map(x, y);
        m.Apply(s.X, s.Y, u, v);
        EXPECT_NEAR(u, x, 0.1);
        EXPECT_NEAR(v, y, 0.1);
    }
}

TEST(FindAlignMatrix, FewStarsGiveTheIdentityOrTheCentroidShift)
{
    const std::vector<TTrueStar> three = {
        {150.0, 150.0, 30000.0, 1.4}, {330.0, 240.0, 20000.0, 1.4}, {250.0, 90.0, 25000.0, 1.4}};
    TAImage reference, other;
    test::MakeField(reference, kW, kH, three, test::QuietSky(100.0));
    test::MakeField(other, kW, kH, Moved(three, Turn(40.0, 5.0, 0.0)), test::QuietSky(100.0));
    TAlignMatrix m;
    m.SetTranslation(3.0, 3.0);
    // The segments allow any turn: three stars match.
    ASSERT_TRUE(reference.FindAlignMatrix(other, 2, false, m));
    // The matrix undoes a turn of +40 degrees, yet Angle() is +40: its sign is opposite to that of
    // Turn.
    EXPECT_NEAR(m.Angle() * 180.0 / M_PI, 40.0, 0.1);
    // Mirrored, three stars cannot match: without the centroids the identity
    // counts as found, with them the shift of the light.
    TAImage mirrored;
    test::MakeField(mirrored, kW, kH, Moved(three, [](double& x, double&) { x = kW - 1 - x + 4.0; }),
                    test::QuietSky(100.0));
    // True does not prove a match here; a caller has to test for the identity to tell the two
    // apart.
    ASSERT_TRUE(reference.FindAlignMatrix(mirrored, 2, false, m));
    EXPECT_TRUE(m.IsIdentity());
    ASSERT_TRUE(reference.FindAlignMatrix(mirrored, 2, true, m));
    EXPECT_TRUE(m.IsPureShift());
    double dx, dy;
    reference.ShiftByCentroid(mirrored, dx, dy);
    // ShiftByCentroid tells how far the other image's light has moved, and the matrix carries it
    // back, hence the minus signs.
    EXPECT_DOUBLE_EQ(m.TX, -dx);
    EXPECT_DOUBLE_EQ(m.TY, -dy);
}

TEST(MeasureStarNear, CentroidOfTheStarAndItsOffset)
{
    TAImage image;
    test::MakeField(image, 120, 120, {{50.3, 60.7, 20000.0, 1.3}}, test::NoisySky(100.0, 3.0, 9));
    image.Main->SetPixel(20, 20, 6000.0f); // a hot pixel
    double cx, cy;
    // The centroid over 2 pixels about the peak leans towards the peak pixel.
    ASSERT_TRUE(image.MeasureStarNear(52, 58, 5, true, cx, cy));
    EXPECT_NEAR(cx, 50.3, 0.15);
    EXPECT_NEAR(cy, 60.7, 0.15);
    // The star test refuses the hot pixel and plain sky, which pass without it.
    EXPECT_FALSE(image.MeasureStarNear(21, 21, 3, true, cx, cy));
    EXPECT_FALSE(image.MeasureStarNear(90, 90, 3, true, cx, cy));
    EXPECT_TRUE(image.MeasureStarNear(21, 21, 3, false, cx, cy));
    EXPECT_NEAR(cx, 20.0, 0.05);

    double dx, dy;
    // The offset is measured from the position given first, (50, 60), so a star at (50.3, 60.7)
    // gives (0.3, 0.7), rounded to fiftieths.
    ASSERT_TRUE(StarOffsetNear(50.0, 60.0, image, 51, 61, 4, true, dx, dy));
    EXPECT_NEAR(dx, 0.3, 0.15);
    EXPECT_NEAR(dy, 0.7, 0.15);
    EXPECT_EQ(std::round(dx * 50.0), dx * 50.0);
    EXPECT_FALSE(StarOffsetNear(50.0, 60.0, image, 90, 90, 3, true, dx, dy));
    // A failed measurement clears the offset found just before.
    EXPECT_EQ(dx, 0.0);

    TAImage moved;
    test::MakeField(moved, 120, 120, {{53.1, 58.2, 20000.0, 1.3}}, test::NoisySky(100.0, 3.0, 10));
    // The start point (51, 60) lies within 6 pixels of the star in both images. The offset is the
    // other position minus this one: 53.1 - 50.3 = 2.8 and 58.2 - 60.7 = -2.5.
    ASSERT_TRUE(image.StarOffsetFrom(moved, 51, 60, 6, true, dx, dy));
    EXPECT_NEAR(dx, 2.8, 0.25);
    EXPECT_NEAR(dy, -2.5, 0.25);
}

TEST(AddAligned, LaysTheTurnedFrameOntoThisOne)
{
    const auto stars = FieldStars(11, 30);
    const auto map = Turn(20.0, 25.0, -12.0);
    TAImage reference, other;
    MakeImage(reference, stars, 12);
    MakeImage(other, Moved(stars, map), 13);
    TAImage before;
    // AddAligned changes the image in place, so the values before it must be kept.
    reference.CopyTo(before);
    ASSERT_TRUE(reference.AddAligned(other, 1.0, 1.0));
    // The stars of both frames coincide: twice the light above twice the sky.
    int32_t checked = 0;
    for (const TTrueStar& s : stars) {
        double x = s.X, y = s.Y;
        map(x, y);
        // A star that the turn carries out of the other frame, or close to its edge, adds no full
        // light there and would spoil the ratio.
        if (x < 5 || y < 5 || x > kW - 6 || y > kH - 6) continue;
        const int32_t px = static_cast<int32_t>(std::lround(s.X)),
                      py = static_cast<int32_t>(std::lround(s.Y));
        const double once = before.Main->GetPixel(px, py) - 200.0;
        const double sum = reference.Main->GetPixel(px, py) - 400.0;
        EXPECT_NEAR(sum / once, 2.0, 0.25) << s.X << " " << s.Y;
        ++checked;
    }
    // Guards against a loop that passes because it skipped nearly all of the 30 stars.
    EXPECT_GT(checked, 15);
}

TEST(AddAligned, PixelsWithoutASourceKeepTheirValues)
{
    const auto stars = FieldStars(14, 30);
    TAImage reference, other;
    MakeImage(reference, stars, 15);
    MakeImage(other, Moved(stars, Turn(0.0, -30.0, 0.0)), 16);
    TAImage before;
    reference.CopyTo(before);
    ASSERT_TRUE(reference.AddAligned(other, 1.0, 0.5));
    // The other frame's content lies 30 pixels further left: the first 30
    // columns of this one have no source.
    for (int32_t y = 3; y < kH - 3; y += 7) {
        // Column x takes its light from column x - 30 of the other frame, so columns 0 and 28 fall
        // outside it. They must stay exactly equal, not even scaled.
        EXPECT_EQ(reference.Main->GetPixel(0, y), before.Main->GetPixel(0, y));
        EXPECT_EQ(reference.Main->GetPixel(28, y), before.Main->GetPixel(28, y));
        // Column 499 has its source at 469 and gains half of the sky of 200, about 100.
        EXPECT_NEAR(reference.Main->GetPixel(kW - 1, y) - before.Main->GetPixel(kW - 1, y), 100.0, 30.0);
    }
}

TEST(AddAligned, WithoutAMatchMixesThePixelsInPlace)
{
    TAImage reference, blank;
    MakeImage(reference, FieldStars(17, 30), 18);
    blank.Resize(kW, kH, false);
    blank.Fill(10.0f);
    TAImage before;
    reference.CopyTo(before);
    // False means only that no match was found: the pixels are changed all the same, each becoming
    // 2 times its value plus 3 times 10.
    EXPECT_FALSE(reference.AddAligned(blank, 2.0, 3.0));
    EXPECT_FLOAT_EQ(reference.Main->GetPixel(7, 9), before.Main->GetPixel(7, 9) * 2.0f + 30.0f);
}

// A colour image whose red and blue planes hold the stars moved by RedMap
// and BlueMap.
void MakeColorImage(TAImage& image, const std::vector<TTrueStar>& stars,
                    const std::function<void(double&, double&)>& redMap,
                    const std::function<void(double&, double&)>& blueMap)
{
    image.Resize(kW, kH, true);
    TBWImage* planes[3] = {image.Main.get(), image.Red.get(), image.Blue.get()};
    // The order matches the planes: Main keeps the unmoved stars and is the plane the other two
    // are aligned to.
    const std::vector<TTrueStar> lists[3] = {stars, Moved(stars, redMap), Moved(stars, blueMap)};
    for (int32_t c = 0; c < 3; ++c) {
        // Stars are added onto what the plane holds, so it has to start empty.
        planes[c]->Fill(0.0f);
        for (const TTrueStar& s : lists[c])
            test::AddStar(*planes[c], s);
        test::AddSkyAndNoise(*planes[c], test::NoisySky(200.0, 4.0, 20 + c));
    }
    image.UpdateMinMax();
}

TEST(AlignChannels, BySegmentsAndByPolynomials)
{
    const auto stars = FieldStars(19, 40);
    TAImage image;
    MakeColorImage(image, stars, Turn(0.0, 2.0, -1.0), Turn(1.0, -1.5, 0.5));
    TAlignMatrix red, blue;
    ASSERT_TRUE(image.AlignChannelsBySegments(30, red, blue));
    // Red onto green: back by (2, -1).
    EXPECT_NEAR(red.TX, -2.0, 0.05);
    EXPECT_NEAR(red.TY, 1.0, 0.05);
    EXPECT_NEAR(red.Angle(), 0.0, 1e-4);
    // The blue matrix undoes a turn of 1 degree, and Angle() again has the sign given to Turn.
    EXPECT_NEAR(blue.Angle() * 180.0 / M_PI, 1.0, 0.02);

    // The polynomials run the other way from the matrices, so the expected position is the moved
    // one, not the original.
    TPoly2D p1, q1, p2, q2;
    ASSERT_TRUE(image.AlignChannelsByPolynomial(30, false, p1, q1, p2, q2));
    // Green onto red.
    for (const TTrueStar& s : stars) {
        double x = s.X, y = s.Y;
        Turn(0.0, 2.0, -1.0)(x, y);
        // The polynomials work on normalized coordinates: x goes through the scale of p1 and y
        // through that of q1, and each result is scaled back by its own polynomial.
        const double u = p1.Normalize(s.X), v = q1.Normalize(s.Y);
        EXPECT_NEAR(p1.Denormalize(p1.Eval(u, v)), x, 0.1);
        EXPECT_NEAR(q1.Denormalize(q1.Eval(u, v)), y, 0.1);
    }
    // A mono image lays its plane onto itself.
    TAImage mono;
    MakeImage(mono, stars, 30);
    ASSERT_TRUE(mono.AlignChannelsBySegments(30, red, blue));
    EXPECT_NEAR(red.TX, 0.0, 1e-3);
}

TEST(FindAlignTriangles, MatchesAFieldTurnedAQuarter)
{
    const auto stars = FieldStars(23, 40);
    TAImage reference, other, unrelated;
    MakeImage(reference, stars, 24);
    const auto map = Turn(90.0, 3.0, 7.0);
    MakeImage(other, Moved(stars, map), 25);
    TPoly2D p, q;
    // A match returns 2 and a failure 0, so the result is more than a yes or no.
    ASSERT_EQ(reference.FindAlignTriangles(other, 30, false, p, q), 2);
    // Other's stars onto this image's.
    for (const TTrueStar& s : stars) {
        double x = s.X, y = s.Y;
        map(x, y);
        // A quarter turn carries the wide side beyond the height: a star at x = 449.5 lands at y =
        // 406.5, outside the 400 rows, and cannot have been seen.
        if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
        const double u = p.Normalize(x), v = q.Normalize(y);
        EXPECT_NEAR(p.Denormalize(p.Eval(u, v)), s.X, 0.15);
        EXPECT_NEAR(q.Denormalize(q.Eval(u, v)), s.Y, 0.15);
    }
    MakeImage(unrelated, FieldStars(26, 40), 27);
    // A marker value: a search without a match must leave the caller's polynomial as it was.
    p.c0 = 5.0;
    EXPECT_EQ(reference.FindAlignTriangles(unrelated, 30, true, p, q), 0);
    EXPECT_EQ(p.c0, 5.0);
}

} // namespace
} // namespace ov
