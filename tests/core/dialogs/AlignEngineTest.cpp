// The alignment engine on seeded synthetic star fields with a known
// transform: each method's measurement, the acceptance rules, the result
// texts, resampling against a bilinear reference computed here in double
// precision, and the reference data's lifetime.

#include "dialogs/AlignEngine.h"
#include "base/ImageProgressHook.h"
#include "base/Sentinels.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "core/astrometry/SyntheticStars.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace ov::test {
namespace align_engine_test {

constexpr int32_t kW = 500;
constexpr int32_t kH = 400;

// Reference point -> image point.
using TMap = std::function<void(double&, double&)>;

// Uses the same sign convention as the engine's TermA, TermB, ShiftX and ShiftY, so the results
// compare directly. With y pointing down, a positive angle turns +x towards -y: at 90 degrees and
// scale 1, (1, 0) goes to (0, -1) before the shift.
TMap Similarity(double deg, double scale, double tx, double ty)
{
    return [=](double& x, double& y) {
        const double a = scale * std::cos(deg * M_PI / 180.0), b = scale * std::sin(deg * M_PI / 180.0);
        // Both results are worked out before x and y are overwritten, because v still needs the
        // old x.
        const double u = a * x + b * y + tx, v = -b * x + a * y + ty;
        x = u;
        y = v;
    };
}

std::vector<TTrueStar> FieldStars(int32_t count = 40)
{
    return RandomStars(count, kW, kH, 30.0, 5000.0, 40000.0, 1.2, 1.6, 11);
}

// The map moves the star positions before the second field is drawn, instead of resampling the
// first field's pixels. The true transform is therefore known exactly and no interpolation error
// enters the measurement under test.
void MakePair(TAImage& reference, TAImage& image, const std::vector<TTrueStar>& stars, const TMap& map)
{
    MakeField(reference, kW, kH, stars, NoisySky(200.0, 4.0, 1));
    std::vector<TTrueStar> moved = stars;
    for (TTrueStar& s : moved)
        map(s.X, s.Y);
    MakeField(image, kW, kH, moved, NoisySky(200.0, 4.0, 2));
}

class AlignEngineTest : public ::testing::Test
{
protected:
    // The options are global, and tests here write to them (PickedPoints, FractionalAlign).
    // Resetting on both sides keeps a test from depending on the one that ran before it.
    void SetUp() override { ResetGlobalOptions(); }
    void TearDown() override { ResetGlobalOptions(); }

    // How far the engine's transform puts reference point (X, Y) from Map's.
    double Miss(const TAlignEngine& e, const TMap& map, double x, double y) const
    {
        // The engine's position has to be computed first, because the map overwrites x and y in
        // place on the next line.
        const double ex = e.TermA * x + e.TermB * y + e.ShiftX, ey = -e.TermB * x + e.TermA * y + e.ShiftY;
        map(x, y);
        return std::hypot(ex - x, ey - y);
    }
};

TEST_F(AlignEngineTest, StarPatternFindsTurnAndShiftWithinATenthAtTheCorners)
{
    TAImage reference, image;
    const TMap map = Similarity(1.0, 1.0, 6.3, -4.1);
    MakePair(reference, image, FieldStars(), map);
    TAlignEngine e;
    e.Settings.Method = kAlignStarPattern;
    ASSERT_TRUE(e.AlignPair(image, reference));
    // The corners are the strictest place to look. Even if the fit is right at the centre, a
    // corner lies about 320 px away, where an angle error of 0.02 degrees already moves the point
    // by 0.11 px.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {kW - 1.0, 0.0}, {0.0, kH - 1.0}, {kW - 1.0, kH - 1.0}})
        EXPECT_LT(Miss(e, map, x, y), 0.1) << x << "," << y;
    EXPECT_NEAR(e.GetResultValues(kW, kH).AngleDeg, 1.0, 0.02);
}

TEST_F(AlignEngineTest, TranslationOnlyDropsTheTurnTheMatcherSaw)
{
    TAImage reference, image;
    MakePair(reference, image, FieldStars(), Similarity(1.0, 1.0, 5.0, 3.0));
    TAlignEngine e;
    e.Settings.Method = kAlignStarShift;
    ASSERT_TRUE(e.AlignPair(image, reference));
    // Compared exactly on purpose: the turn has to be gone altogether, not just small.
    EXPECT_EQ(e.TermA, 1.0f);
    EXPECT_EQ(e.TermB, 0.0f);
    // The shift is measured about the image centre.
    double dx, dy;
    e.CentreShift(kW, kH, dx, dy);
    const double cx = (kW - 1) / 2.0, cy = (kH - 1) / 2.0;
    double mx = cx, my = cy;
    // The true turn is about the origin, so the centre (249.5, 199.5) moves by about (8.44, -1.38)
    // and not by the nominal (5, 3). A translation-only result has to match the movement at the
    // centre, which is where its error is spread evenly over the image.
    Similarity(1.0, 1.0, 5.0, 3.0)(mx, my);
    EXPECT_NEAR(dx, mx - cx, 0.6);
    EXPECT_NEAR(dy, my - cy, 0.6);
}

TEST_F(AlignEngineTest, ManyPersonalizedStarsUseTrianglesOfOrderZeroWithoutTheDistortionBox)
{
    TAImage reference, image;
    const TMap map = Similarity(2.0, 1.0, -7.5, 2.25);
    MakePair(reference, image, FieldStars(60), map);
    TAlignEngine e;
    e.Settings.Method = kAlignStarPattern;
    e.Settings.Custom = true;
    // With this many personalized stars the engine takes the model path although Distort is off;
    // the checks on UsesDistortionModel and PolyOrder below pin both halves of that.
    e.Settings.Stars = 41;
    e.Settings.Distort = false;
    // The reference is prepared separately here because AlignPair would free it after measuring,
    // and ApplyAlignment further down still needs a prepared engine. That is also why this test
    // calls FreeReference itself at the end.
    ASSERT_TRUE(e.PrepareReference(-1, reference, true));
    EXPECT_TRUE(e.UsesDistortionModel());
    ASSERT_TRUE(e.ComputeAlignment(image));
    EXPECT_EQ(e.PolyOrder, 0);
    EXPECT_LT(Miss(e, map, 0.0, 0.0), 0.15);
    EXPECT_LT(Miss(e, map, kW - 1.0, kH - 1.0), 0.15);
    // Order 0 resamples with the similarity: the image lands on the reference.
    e.ApplyAlignment(image, nullptr, 0.0f, 0.0f, false);
    const auto stars = image.FindStarsDefault(30, false);
    const auto refStars = reference.FindStarsDefault(30, false);
    float tx, ty, a, b;
    // Measures the resampled image against the reference once more. A correct resampling leaves
    // almost no shift; one applied in the wrong direction would add to the original offset of
    // about (-7.5, 2.25) instead of cancelling it.
    ASSERT_TRUE(refStars->MatchSegments(*stars, kW, kH, 30, 5.0f, 0, 2, tx, ty, a, b));
    EXPECT_NEAR(tx, 0.0, 0.2);
    EXPECT_NEAR(ty, 0.0, 0.2);
    e.FreeReference();
}

TEST_F(AlignEngineTest, DistortionModelGivesTheCentreShiftFromThePolynomials)
{
    TAImage reference, image;
    const TMap warp = [](double& x, double& y) {
        // u runs from -1 to about 1 across the width, so the x displacement is 4.0 in the middle
        // and 5.5 at the edges. A similarity cannot follow that bend; a polynomial with a squared
        // term can.
        const double u = (x - 250.0) / 250.0;
        x += 4.0 + 1.5 * u * u;
        y += -3.0;
    };
    MakePair(reference, image, FieldStars(80), warp);
    TAlignEngine e;
    e.Settings.Method = kAlignStarPattern;
    e.Settings.Distort = true;
    e.Settings.OrderIndex = 1;
    e.Settings.Custom = false;
    ASSERT_TRUE(e.AlignPair(image, reference));
    // Guards the meaning of the checks below: at order 0 the engine works with the similarity
    // terms, and the centre shift would then say nothing about the polynomials.
    ASSERT_GE(e.PolyOrder, 1);
    double dx, dy, mx = (kW - 1) / 2.0, my = (kH - 1) / 2.0;
    e.CentreShift(kW, kH, dx, dy);
    // Keeps the unmoved centre, since warp changes mx and my in place.
    const double cx = mx, cy = my;
    warp(mx, my);
    EXPECT_NEAR(dx, mx - cx, 0.15);
    EXPECT_NEAR(dy, my - cy, 0.15);
    // The resampled image keeps no solution: the model does not fit one.
    image.HasWcs = true;
    e.Prepared = true; // AlignPair freed the reference; the model stays
    e.PreparedMethod = kAlignStarPattern;
    e.ApplyAlignment(image, nullptr, 0.0f, 0.0f, false);
    EXPECT_FALSE(image.HasWcs);
}

TEST_F(AlignEngineTest, TwoStarsAcceptTheScaleBandOfTheShapeSetting)
{
    // The second star sits 1.49 px further: a^2 + b^2 of about 1.025.
    const std::vector<TTrueStar> refStars = {{40.0, 50.0, 30000.0, 1.3}, {160.0, 50.0, 30000.0, 1.3}};
    const std::vector<TTrueStar> imgStars = {{40.0, 50.0, 30000.0, 1.3}, {161.49, 50.0, 30000.0, 1.3}};
    TAImage reference, image;
    MakeField(reference, 200, 100, refStars, QuietSky(100.0));
    MakeField(image, 200, 100, imgStars, QuietSky(100.0));
    struct TCase
    {
        bool shape;
        bool accepted;
    };
    // The star distance grows from 120 to 121.49, a scale of 1.0124 and a square of 1.0250. That
    // lies within the band used without the shape check and outside the narrower one used with it,
    // so the same pair is accepted once and refused once.
    for (const TCase c : {TCase{false, true}, TCase{true, false}}) {
        TAlignEngine e;
        e.Settings.Method = kAlignTwoStars;
        e.Settings.StarShape = c.shape;
        e.Settings.X1 = 40;
        e.Settings.Y1 = 50;
        e.Settings.X2 = 160;
        e.Settings.Y2 = 50;
        e.Settings.R1 = e.Settings.R2 = 10;
        EXPECT_EQ(e.AlignPair(image, reference), c.accepted) << c.shape;
        // The terms are read after a refused pair too. They still hold the measured transform,
        // which shows that the stars were found and that the scale caused the refusal.
        const float s2 = e.TermA * e.TermA + e.TermB * e.TermB;
        EXPECT_GT(s2, 1.02f);
        EXPECT_LT(s2, 1.03f);
    }
}

TEST_F(AlignEngineTest, OneStarAndPlanetOffsets)
{
    TAImage reference, image;
    MakeField(reference, 200, 160, {{80.0, 70.0, 40000.0, 1.4}}, QuietSky(100.0));
    MakeField(image, 200, 160, {{83.3, 68.0, 40000.0, 1.4}}, QuietSky(100.0));
    TAlignEngine e;
    e.Settings.Method = kAlignOneStar;
    e.Settings.X1 = 80;
    e.Settings.Y1 = 70;
    e.Settings.R1 = 10;
    ASSERT_TRUE(e.AlignPair(image, reference));
    // The shift is image minus reference: 83.3 - 80 = 3.3 in x and 68 - 70 = -2 in y.
    EXPECT_NEAR(e.ShiftX, 3.3, 0.15); // a small centroid window leans to the pixel centre
    EXPECT_NEAR(e.ShiftY, -2.0, 0.05);

    e.Settings.Method = kAlignPlanet;
    ASSERT_TRUE(e.AlignPair(image, reference));
    EXPECT_NEAR(e.ShiftX, 3.3, 0.1);
    // PlanetX is the position found in the image itself, not an offset from the reference.
    EXPECT_NEAR(e.PlanetX, 83.3, 0.1);
    // Centroids 70 % of the width apart: no measurement.
    TAImage far;
    // Redrawing the reference in place is enough, because AlignPair prepares it anew on each call
    // and keeps nothing from the previous pair.
    MakeField(reference, 200, 160, {{20.0, 80.0, 90000.0, 3.0}}, QuietSky(100.0));
    MakeField(far, 200, 160, {{160.0, 80.0, 90000.0, 3.0}}, QuietSky(100.0));
    EXPECT_FALSE(e.AlignPair(far, reference));
}

TEST_F(AlignEngineTest, CorrelationFindsTheWholePixelOffset)
{
    const std::vector<TTrueStar> stars = {{60.0, 50.0, 30000.0, 1.5}, {140.0, 110.0, 20000.0, 1.5}};
    std::vector<TTrueStar> moved = stars;
    for (TTrueStar& s : moved) {
        s.X += 3.0;
        s.Y -= 2.0;
    }
    TAImage reference, image;
    MakeField(reference, 200, 160, stars, QuietSky(100.0));
    MakeField(image, 200, 160, moved, QuietSky(100.0));
    TAlignEngine e;
    e.Settings.Method = kAlignCorrelation;
    e.Settings.X1 = 60;
    e.Settings.Y1 = 50;
    e.Settings.X2 = 140;
    e.Settings.Y2 = 110;
    ASSERT_TRUE(e.AlignPair(image, reference));
    // Exact comparison works because this method yields whole pixels and the stars were moved by
    // whole pixels, so no rounding is involved.
    EXPECT_EQ(e.ShiftX, 3.0f);
    EXPECT_EQ(e.ShiftY, -2.0f);
}

// A horizontal spectrum with a dark line at LineX, centred on row Row.
void MakeSpectrum(TAImage& image, double lineX, double row)
{
    image.Resize(160, 100, false);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            // The band is a Gaussian across the rows and the line a Gaussian dip along them. On
            // the band's centre row the value is about 5100 away from the line and 100 + 5000 *
            // 0.2 = 1100 at its centre, which gives the measurement a feature in each direction.
            const double band = std::exp(-0.5 * std::pow((y - row) / 4.0, 2));
            const double line = 1.0 - 0.8 * std::exp(-0.5 * std::pow((x - lineX) / 1.5, 2));
            image.Main->SetPixel(x, y, static_cast<float>(100.0 + 5000.0 * band * line));
        }
}

TEST_F(AlignEngineTest, SpectrumOffsetWithTheInstalledHookBackAfterwards)
{
    TAImage reference, image;
    MakeSpectrum(reference, 70.0, 48.0);
    MakeSpectrum(image, 74.0, 51.0);
    int32_t calls = 0;
    // This counting hook stands for one a caller installed earlier. The engine has to keep its
    // internal steps from reaching it and still have it in place afterwards.
    SetImageProgressHook([&](int32_t, int32_t, int32_t, int32_t) {
        ++calls;
        return false;
    });
    TAlignEngine e;
    e.Settings.Method = kAlignSpectrum;
    e.Settings.X1 = 20;
    e.Settings.Y1 = 30;
    e.Settings.X2 = 140;
    e.Settings.Y2 = 70;
    ASSERT_TRUE(e.AlignPair(image, reference));
    EXPECT_NEAR(e.ShiftX, 4.0, 0.3);
    EXPECT_NEAR(e.ShiftY, 3.0, 0.3);
    EXPECT_EQ(calls, 0);
    // Calling the progress function directly proves that the hook is back: zero calls during the
    // alignment alone could also mean that it had been lost.
    EXPECT_FALSE(ImageProgress(1, 0, 0, 1));
    EXPECT_EQ(calls, 1);
    // The hook captures the local counter by reference, so it must be removed before the test
    // returns.
    ClearImageProgressHook();
}

TEST_F(AlignEngineTest, FreedReferenceMeasuresNothing)
{
    TAImage reference, image;
    MakeField(reference, 100, 80, {{50.0, 40.0, 30000.0, 1.5}}, QuietSky(100.0));
    MakeField(image, 100, 80, {{52.0, 40.0, 30000.0, 1.5}}, QuietSky(100.0));
    for (const int32_t method : {kAlignCorrelation, kAlignSpectrum, kAlignStarPattern}) {
        TAlignEngine e;
        e.Settings.Method = method;
        {
            // The inner scope ends this image's life right after FreeReference. A pointer to it
            // kept by the engine would dangle by the time ComputeAlignment runs, so the method has
            // to fail cleanly for lack of a reference.
            TAImage borrowed;
            reference.CopyTo(borrowed);
            ASSERT_TRUE(e.PrepareReference(-1, borrowed, false));
            e.FreeReference();
        }
        EXPECT_FALSE(e.Prepared);
        EXPECT_EQ(e.ModelPlane, nullptr);
        EXPECT_FALSE(e.ComputeAlignment(image)) << method;
    }
}

TEST_F(AlignEngineTest, ResultTextShowsTurnAndScaleOnlyBeyondTheLimit)
{
    TAlignEngine e;
    // Centre shift 3.25, -1.5 on 1000 x 800.
    e.ShiftX = 3.25f;
    e.ShiftY = -1.5f;
    EXPECT_EQ(e.GetResultText(1000, 800), "3.25 -1.50 ");
    struct TCase
    {
        double angle;
        bool shown;
    };
    // At this image size the limit for showing a turn lies between these two angles, which are
    // about 0.006 and 0.003 degrees. Below it the text omits the turn and the angle value is
    // exactly zero, so text and values agree.
    for (const TCase c : {TCase{0.0001, true}, TCase{0.00005, false}}) {
        e.ResetTransform();
        e.TermA = static_cast<float>(std::cos(c.angle));
        e.TermB = static_cast<float>(std::sin(c.angle));
        const std::string text = e.GetResultText(3000, 2000);
        EXPECT_EQ(text.find(" rot = ") != std::string::npos, c.shown) << text;
        EXPECT_EQ(e.GetResultValues(3000, 2000).AngleDeg != 0.0, c.shown);
        // For such small angles a^2 + b^2 differs from 1 by about 1e-8 at most, and the scale has
        // to come back as exactly 1 and not as that residue.
        EXPECT_EQ(e.GetResultValues(3000, 2000).Scale, 1.0);
    }
    e.ResetTransform();
    e.TermA = 1.02f;
    // No shift was set, yet one is shown: scaling about the origin moves the centre (49.5, 49.5)
    // by 49.5 * 0.02 = 0.99 in each direction.
    EXPECT_EQ(e.GetResultText(100, 100), "0.99 0.99  sca = 1.020");
}

// Bilinear value of Plane at (X, Y) in double; false outside the pixels.
bool BilinearAt(const TBWImage& plane, double x, double y, double& v)
{
    if (x < 0.0 || y < 0.0 || x > plane.Width - 1.0 || y > plane.Height - 1.0) return false;
    // The cell index stops one short of the last pixel, so a point exactly on the edge uses the
    // last cell with full weight on its far side. For width 16 and x = 15 this gives x0 = 14 and
    // fx = 1, and x0 + 1 stays inside. The plane must be at least two pixels wide and high.
    const int32_t x0 = std::min(static_cast<int32_t>(x), plane.Width - 2);
    const int32_t y0 = std::min(static_cast<int32_t>(y), plane.Height - 2);
    const double fx = x - x0, fy = y - y0;
    v = (1 - fx) * (1 - fy) * plane.GetPixel(x0, y0) + fx * (1 - fy) * plane.GetPixel(x0 + 1, y0) +
        (1 - fx) * fy * plane.GetPixel(x0, y0 + 1) + fx * fy * plane.GetPixel(x0 + 1, y0 + 1);
    return true;
}

TEST_F(AlignEngineTest, ResamplingMatchesABilinearReference)
{
    TAImage source;
    source.Resize(16, 12, false);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            source.Main->SetPixel(x, y, static_cast<float>((x * 37 + y * 91) % 50 + x * y));
    TAlignEngine e;
    e.TermA = static_cast<float>(1.02 * std::cos(0.2));
    e.TermB = static_cast<float>(1.02 * std::sin(0.2));
    e.ShiftX = 1.7f;
    e.ShiftY = -0.6f;
    const float ox = 0.5f, oy = -1.25f;
    TAImage dest;
    source.CopyTo(dest);
    // The source is passed separately from the destination, so the pixels being read are not the
    // ones being overwritten; dest starts as a copy and thus has the right size.
    e.ApplyAlignment(dest, &source, ox, oy, false);
    int32_t compared = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // Resampling runs backwards: for a destination pixel this is the source position it is
            // read from, with the offset taken off before the transform. The engine's own float
            // terms are used, so that rounding of the terms does not count as a difference.
            const double sx = e.TermA * (x - ox) + e.TermB * (y - oy) + e.ShiftX;
            const double sy = -e.TermB * (x - ox) + e.TermA * (y - oy) + e.ShiftY;
            double expected;
            // Pixels that fall outside the source have no bilinear value to compare with and are
            // skipped.
            if (!BilinearAt(*source.Main, sx, sy, expected)) continue;
            ++compared;
            EXPECT_NEAR(dest.Main->GetPixel(x, y), expected, 1e-3 * (1.0 + std::fabs(expected)))
                << x << "," << y;
        }
    // Requires a good part of the 192 pixels to have been compared; otherwise the loop could pass
    // by skipping them.
    EXPECT_GT(compared, 80);
}

TEST_F(AlignEngineTest, PureShiftIsWholePixelsUnlessFractional)
{
    TAImage source;
    source.Resize(16, 12, false);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            source.Main->SetPixel(x, y, static_cast<float>(x * 10 + y));
    TAlignEngine e;
    e.ShiftX = -1.4f;        // the image content moves by +1.4
    // Over the 16 px width this term drifts only 0.09 px, little enough to count as no turn. It
    // must then be ignored completely: applied at (8, 5), it would give about 71.24 in the
    // fractional case instead of 71.
    e.TermB = 0.09f / 16.0f; // still a pure shift
    struct TCase
    {
        bool fractional;
        float expected; // the value at (8, 5)
    };
    // The source holds 10 * x + y. In whole pixels -1.4 becomes -1, and (8, 5) reads from (7, 5),
    // which is 75. With fractions it reads from x = 6.6, which is 66 + 5 = 71.
    for (const TCase c : {TCase{false, 75.0f}, TCase{true, 71.0f}}) {
        GlobalOptions.Image.FractionalAlign = c.fractional;
        TAImage dest;
        source.CopyTo(dest);
        ASSERT_TRUE(e.IsTranslationOnly(dest));
        e.ApplyAlignment(dest, nullptr, 0.0f, 0.0f, false);
        EXPECT_NEAR(dest.Main->GetPixel(8, 5), c.expected, 1e-3) << c.fractional;
    }
    // From preprocessing the run's own box decides.
    GlobalOptions.Image.FractionalAlign = true;
    e.PreprocFractional = false;
    TAImage dest;
    source.CopyTo(dest);
    e.ApplyAlignment(dest, nullptr, 0.0f, 0.0f, true);
    EXPECT_NEAR(dest.Main->GetPixel(8, 5), 75.0f, 1e-3);
}

TEST_F(AlignEngineTest, PositionsComeFromPointsThenRectanglesThenTheLastPicked)
{
    ResetAstroDocUnit();
    std::unique_ptr<TAstroDocument> reference = TAstroDocument::CreateBlank(300, 200, false, true);
    std::unique_ptr<TAstroDocument> target = TAstroDocument::CreateBlank(300, 200, false, true);
    TAlignEngine e;
    TAlignSettings& s = e.Settings;
    // Without a target: the last two stars picked on any image.
    GlobalOptions.PickedPoints = {11, 12, 13, 14, 0, 0};
    e.PositionsForShowing();
    EXPECT_EQ(s.X1, 11);
    EXPECT_EQ(s.Y2, 14);
    EXPECT_EQ(s.MaxX, 29999);
    // The target's two points win over the reference's and become the last
    // picked.
    e.SetReferenceDoc(reference.get());
    e.SetTargetDoc(target.get());
    // The reference gets a point of its own, so that the next result shows precedence and not just
    // the only selection there is.
    reference->SelectPoint(5, 6);
    target->SelectPoint(40, 50);
    target->SelectPoint(260, 150);
    e.PositionsForShowing();
    EXPECT_EQ(s.MaxX, 299);
    EXPECT_EQ(s.MaxY, 199);
    EXPECT_EQ((std::array<int32_t, 4>{s.X1, s.Y1, s.X2, s.Y2}), (std::array<int32_t, 4>{40, 50, 260, 150}));
    EXPECT_EQ(GlobalOptions.PickedPoints[2], 260);
    // No points: the target's rectangle.
    target->ClearPoints();
    // Points on either image would come before a rectangle, so both sets are removed.
    reference->ClearPoints();
    // The arguments are two x values followed by two y values, while the settings alternate x and
    // y. That is why 20, 120, 30, 90 comes out as 20, 30, 120, 90.
    target->SelectRect(20, 120, 30, 90);
    e.PositionsForShowing();
    EXPECT_EQ((std::array<int32_t, 4>{s.X1, s.Y1, s.X2, s.Y2}), (std::array<int32_t, 4>{20, 30, 120, 90}));
    // Kept once after SetParameters.
    e.SetParameters({5, 1, 2, 50, 3, 4, 50, kUnsetParam, kUnsetParam});
    // This new rectangle would normally replace X1 with 0. It does not, because SetParameters set
    // KeepPositions; PositionsForShowing uses that flag up, so a later call follows the selections
    // again.
    target->SelectRect(0, 10, 0, 10);
    e.PositionsForShowing();
    EXPECT_EQ(s.X1, 1);
    EXPECT_FALSE(e.KeepPositions);
    ResetAstroDocUnit();
}

} // namespace align_engine_test
} // namespace ov::test
