// Comet filters: Larson-Sekanina against its own formula (and its lanes
// against the scalar reads), the power law's limits and fade, and the ring
// profile's radius limit and empty rings.

#include "imaging/CometFilters.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace ov::test::comet_filters_test {

// A falling radial profile plus a ripple with three lobes around the centre. At 10 pixels from it
// the radial part is 100 + 2000 / 4 = 600. Without the ripple a pure turn would compare equal
// levels, and the angle would go untested.
void PaintComet(TBWImage& p, double cx, double cy)
{
    PaintPlane(p, [cx, cy](int32_t x, int32_t y) {
        const double r = std::hypot(x - cx, y - cy);
        return 100.0 + 2000.0 / (1.0 + 0.3 * r) + 40.0 * std::sin(std::atan2(y - cy, x - cx) * 3.0);
    });
}

// The Larson-Sekanina value of pixel (X, Y) before the background step.
float LarSekAt(const TBWImage& s, int32_t x, int32_t y, double cx, double cy, double dr, double theta,
               float border)
{
    const double c = std::cos(theta * 0.017453292519943295), sn = std::sin(theta * 0.017453292519943295);
    const double dx = x - cx, dy = y - cy;
    // Lengthens the vector from the centre by dr. At 10 pixels with dr = 2.5, f is 1.25 and the
    // sample lies at 12.5. The floor of 1 keeps the centre pixel from dividing by zero.
    const double f = dr / std::max(std::hypot(dx, dy), 1.0) + 1.0;
    const double u = dx * f, v = dy * f;
    // The two samples lie at the lengthened radius, turned by theta in opposite directions.
    const float p1x = static_cast<float>(cx + u * c + v * sn), p1y = static_cast<float>(cy - u * sn + v * c);
    const float p2x = static_cast<float>(cx + u * c - v * sn), p2y = static_cast<float>(cy + u * sn + v * c);
    // Halves round to even in the default rounding mode, so the last column depends on the width's
    // parity. With width 31, x = 30 gives 30.5, rounded to 30, inside; with width 32, x = 31 gives
    // 31.5, rounded to 32, outside. Column 0 gives 0.5, rounded to 0, outside.
    auto inside = [&](float px, float py) {
        const int32_t col = static_cast<int32_t>(std::nearbyint(px + 0.5));
        const int32_t row = static_cast<int32_t>(std::nearbyint(py + 0.5));
        return col >= 1 && col <= s.Width - 1 && row >= 1 && row <= s.Height - 1;
    };
    // One sample outside is enough to give the whole pixel the border value.
    if (!inside(p1x, p1y) || !inside(p2x, p2y)) return border;
    return 2.0f * s.GetPixel(x, y) - s.GetBilinear(p1x, p1y) - s.GetBilinear(p2x, p2y);
}

// Without shift and turn both samples fall on the pixel itself, so 2s - s - s is 0. Border pixels
// also get 0 because the black border is off, which makes the whole plane 0 for either parity of
// the width.
TEST(LarsonSekanina, NoShiftNoTurnGivesZeroForOddAndEvenWidths)
{
    for (const int32_t w : {31, 32}) {
        TBWImage source, dest;
        source.SetSize(w, 25);
        FillRandom(source, 3);
        dest.SetSize(w, 25);
        LarSekFilterBW(dest, source, 12.0, 11.0, 0.0, 0.0, false, false);
        for (int32_t i = 0; i < dest.Count; ++i)
            ASSERT_EQ(dest.Data[i], 0.0f) << w << " " << i;
    }
}

TEST(LarsonSekanina, FollowsItsFormulaAndLanesGiveTheSameValues)
{
    // The centre lies between pixels, so the samples do too and the bilinear reads take part in
    // the comparison.
    TBWImage source, scalar, lanes, expected;
    source.SetSize(90, 70);
    PaintComet(source, 40.3, 33.8);
    for (TBWImage* p : {&scalar, &lanes, &expected})
        p->SetSize(90, 70);
    for (const bool black : {false, true}) {
        // The black border stands for a pixel of value 0 between two background samples: 2 * 0 - B
        // - B.
        const float border = black ? -2.0f * source.EstimateBackground() : 0.0f;
        LarSekFilterBW(scalar, source, 40.3, 33.8, 2.5, 14.0, black, false);
        LarSekFilterBW(lanes, source, 40.3, 33.8, 2.5, 14.0, black, true);
        EXPECT_TRUE(SamePixels(scalar, lanes));
        PaintPlane(expected, [&](int32_t x, int32_t y) {
            return LarSekAt(source, x, y, 40.3, 33.8, 2.5, 14.0, border);
        });
        // LarSekAt stops before the filter's last step, so the reference has its own background
        // removed here, border pixels included.
        expected.AddConstant(-expected.EstimateBackground());
        double worst = 0.0;
        for (int32_t i = 0; i < expected.Count; ++i)
            worst = std::fmax(worst, std::fabs(scalar.Data[i] - expected.Data[i]));
        EXPECT_LT(worst, 1e-2) << black;
    }
}

TEST(LarsonSekanina, BlackBorderMarksSamplesOutsideAndRulesComeBack)
{
    // The edge settings are given unusual values first, so that the checks after the call show the
    // filter hands the source back with them unchanged.
    TBWImage source, dest;
    source.SetSize(40, 30);
    source.Fill(100.0f);
    source.EdgeExtend = false;
    source.OutValue = 5.0f;
    dest.SetSize(40, 30);
    LarSekFilterBW(dest, source, 20.0, 15.0, 0.0, 0.0, true, false);
    // Columns 0 and 39 count as outside even without a shift: 39.5 rounds to 40, above the limit
    // of 39. They get -2 * 100, while pixels inside give 0.
    EXPECT_FLOAT_EQ(dest.GetPixel(0, 10), -200.0f);
    EXPECT_FLOAT_EQ(dest.GetPixel(39, 10), -200.0f);
    EXPECT_FLOAT_EQ(dest.GetPixel(20, 10), 0.0f);
    EXPECT_FALSE(source.EdgeExtend);
    EXPECT_EQ(source.OutValue, 5.0f);
    // Planes of different sizes: nothing.
    TBWImage other;
    other.SetSize(41, 30);
    other.Fill(3.0f);
    LarSekFilterBW(other, source, 20.0, 15.0, 1.0, 5.0, true, false);
    EXPECT_EQ(other.GetPixel(20, 15), 3.0f);
}

TEST(LarsonSekanina, NegativeCentreIsTheBrightestPixel)
{
    // The planted 5000 at (17, 23) is the peak that a negative centre must find, so both calls
    // have to agree exactly.
    TAImage source, byPeak, byCentre;
    source.Resize(60, 50, true);
    FillRandom(source, 12);
    source.Main->SetPixel(17, 23, 5000.0f);
    byPeak.Resize(60, 50, true);
    byCentre.Resize(60, 50, true);
    LarSekFilter(byPeak, source, -1.0, -1.0, 3.0, 20.0, false);
    LarSekFilter(byCentre, source, 17.0, 23.0, 3.0, 20.0, false);
    EXPECT_TRUE(SamePixels(byPeak, byCentre));
    // Another size or colour state: nothing.
    TAImage mono;
    // The size matches here and only the colour state differs, which alone must stop the filter.
    mono.Resize(60, 50, false);
    mono.Main->Fill(1.0f);
    LarSekFilter(mono, source, 17.0, 23.0, 3.0, 20.0, false);
    EXPECT_EQ(mono.Main->GetPixel(3, 3), 1.0f);
}

class CometModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source_.SetSize(120, 100);
        PaintComet(source_, 60.0, 50.0);
        dest_.SetSize(120, 100);
        other_.SetSize(120, 100);
        background_ = source_.EstimateBackground();
    }
    TBWImage source_, dest_, other_;
    // Belongs to the plane painted in SetUp. A test that repaints source_ has to estimate the
    // background again.
    float background_ = 0.0f;
};

TEST_F(CometModel, SmallRadiusCopies)
{
    // A radius of 0.5 still contains the centre pixel, yet that pixel is copied too instead of
    // dropping to the background.
    CometPowerFilterBW(dest_, source_, 60, 50, 0.5, 1.0, false);
    EXPECT_TRUE(SamePixels(dest_, source_));
    CometProfileFilterBW(other_, source_, 60, 50, 0.5, false, true, false);
    EXPECT_TRUE(SamePixels(other_, source_));
}

TEST_F(CometModel, ExponentLimits)
{
    struct TCase
    {
        double Given, ActsAs;
    };
    // Exponents are held within 0.25 to 4, and one very near 1 is taken as exactly 1. The results
    // must be identical, not just close.
    for (const TCase c : {TCase{1.0005, 1.0}, TCase{10.0, 4.0}, TCase{0.1, 0.25}}) {
        CometPowerFilterBW(dest_, source_, 60, 50, 40, c.Given, false);
        CometPowerFilterBW(other_, source_, 60, 50, 40, c.ActsAs, false);
        EXPECT_TRUE(SamePixels(dest_, other_)) << c.Given;
    }
    // Inside the circle (source - B) (r / R)^e + B; outside a copy.
    CometPowerFilterBW(dest_, source_, 60, 50, 40, 2.0, false);
    const double b = background_;
    // The pixel is 20 from the centre with R = 40, so the factor is (20 / 40)^2 = 0.25. The pixel
    // at x = 101 is 41 away and stays as it was.
    EXPECT_NEAR(dest_.GetPixel(80, 50), (source_.GetPixel(80, 50) - b) * 0.25 + b, 1e-2);
    EXPECT_EQ(dest_.GetPixel(101, 50), source_.GetPixel(101, 50));
    // At the centre the 1e-18 floor: B plus a vanishing part of the excess.
    EXPECT_NEAR(dest_.GetPixel(60, 50), b, 1e-3);
}

TEST_F(CometModel, FadeReachesTwiceTheRadiusAndEndsAtFactorOne)
{
    TBWImage wide, big;
    // The fade reaches 200 pixels from the centre at x = 10, more than the fixture's planes are
    // wide.
    wide.SetSize(500, 20);
    PaintPlane(wide, [](int32_t x, int32_t) { return 500.0 + x; });
    big.SetSize(500, 20);
    const double b = wide.EstimateBackground();
    CometPowerFilterBW(big, wide, 10, 10, 100, 1.0, true);
    // Factor 2q - q^2, q = r / 200.
    EXPECT_NEAR(big.GetPixel(60, 10), (wide.GetPixel(60, 10) - b) * (0.5 - 0.0625) + b, 1e-2);
    EXPECT_NEAR(big.GetPixel(208, 10), wide.GetPixel(208, 10), 0.01 * std::fabs(wide.GetPixel(208, 10) - b));
    EXPECT_EQ(big.GetPixel(211, 10), wide.GetPixel(211, 10));
}

TEST_F(CometModel, ProfileRadiusIsLimitedTo5000)
{
    CometProfileFilterBW(dest_, source_, 60, 50, 6000, false, true, true);
    CometProfileFilterBW(other_, source_, 60, 50, 5000, false, true, true);
    EXPECT_TRUE(SamePixels(dest_, other_));
    // The power law is not limited.
    CometPowerFilterBW(dest_, source_, 60, 50, 6000, 1.0, false);
    CometPowerFilterBW(other_, source_, 60, 50, 5000, 1.0, false);
    // The pixel is about 64 from the centre, so the factors are near 0.0107 and 0.0128 and the
    // results differ.
    EXPECT_NE(dest_.GetPixel(10, 10), other_.GetPixel(10, 10));
}

TEST_F(CometModel, SubtractedRingMedianLeavesTheBackground)
{
    // A round coma: every ring is one level, so source - level is 0.
    PaintPlane(source_,
               [](int32_t x, int32_t y) { return 100.0 + 2000.0 / (1.0 + std::hypot(x - 60, y - 50)); });
    CometProfileFilterBW(dest_, source_, 60, 50, 45, false, true, true);
    // Estimated anew because source_ was repainted. The tolerance is 3 % of the coma's excess,
    // since a ring has some width and its pixels are not quite one level.
    const double b = source_.EstimateBackground();
    for (const auto& [x, y] : {std::pair{70, 50}, std::pair{60, 80}, std::pair{35, 30}})
        EXPECT_NEAR(dest_.GetPixel(x, y), b, 0.03 * (source_.GetPixel(x, y) - 100.0)) << x << " " << y;
    // About 71 from the centre, outside the radius of 45.
    EXPECT_EQ(dest_.GetPixel(5, 5), source_.GetPixel(5, 5));
}

TEST(CometModelFlat, DivideByProfilePastTheFarCornerKeepsAFlatImage)
{
    // The rings beyond the image have no sample: they keep the level inside
    // them instead of dividing by 0.001.
    for (const int32_t type : {2, 3}) {
        // The farthest corner, (0, 0), is about 89 from the centre, so the rings from there out to
        // 150 are empty.
        TAImage flat, out;
        flat.Resize(80, 60, false);
        flat.Main->Fill(250.0f);
        flat.Main->EdgeExtend = false;
        out.Resize(80, 60, false);
        CometFilter(out, flat, 70.0, 55.0, 150.0, 1.0, type, false);
        for (int32_t i = 0; i < out.Main->Count; ++i)
            ASSERT_NEAR(out.Main->Data[i], 250.0f, 1e-2) << type << " " << i;
    }
}

TEST(CometModelFlat, UnknownTypeChangesNothing)
{
    TAImage source, out;
    source.Resize(20, 20, false);
    FillRandom(source, 2);
    out.Resize(20, 20, false);
    // The level 9 marks the destination, so a write by either unknown type would show.
    out.Main->Fill(9.0f);
    CometFilter(out, source, 10, 10, 5, 1, 6, false);
    CometFilter(out, source, 10, 10, 5, 1, -1, false);
    EXPECT_EQ(out.Main->GetPixel(10, 10), 9.0f);
}

} // namespace ov::test::comet_filters_test
