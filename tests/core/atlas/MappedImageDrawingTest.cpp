// Images and the Milky Way laid onto the chart: a texture whose gnomonic
// solution matches the chart lands pixel for pixel in every orientation,
// landmarks of a rotated SIP image land where wcslib puts them, and the
// Milky Way's glow follows the field.

#include "atlas/MappedImageDrawing.h"
#include "atlas/ChartOverlays.h"
#include "atlas/MappedTriangles.h"
#include "atlas/TAChart.h"
#include "atlas/TAtlasTarget.h"
#include "atlas/TChartMappedImage.h"
#include "base/geometry/AngleUnits.h"
#include "base/geometry/TVectorGrid.h"
#include "base/options/TOVOptions.h"
#include "base/wcs/TWcsSolution.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcslibSolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace ov {
namespace mapped_image_drawing_test {

constexpr int32_t kChartW = 140;
constexpr int32_t kChartH = 90;
constexpr double kDrawJD = 2461120.395833333;

// The gnomonic solution that puts image pixel (x, y) on chart pixel (x, y):
// at fields up to 30 degrees the chart is itself gnomonic, so its standard
// coordinates are linear in its pixels.
TWcsSolution WcsOfChart(const TAChart& chart)
{
    TWcsSolution w;
    w.InitDefault(chart.Width, chart.Height);
    chart.PixelToRaDec(chart.CentreX, chart.CentreY, w.CRVAL1, w.CRVAL2);
    w.CRPIX1 = chart.CentreX;
    w.CRPIX2 = chart.CentreY;
    w.UpdateDerived();
    const double step = 20.0;
    double ra, dec, xi, eta;
    chart.PixelToRaDec(chart.CentreX + step, chart.CentreY, ra, dec);
    TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    w.CD11 = xi / step;
    w.CD21 = eta / step;
    chart.PixelToRaDec(chart.CentreX, chart.CentreY + step, ra, dec);
    TanProject(ra, dec, w.CRVAL1, w.sinDec0, w.cosDec0, xi, eta);
    w.CD12 = xi / step;
    w.CD22 = eta / step;
    w.UpdateDerived();
    return w;
}

// The ramp the textures hold: linear, so that a bilinear sample anywhere is
// the ramp's value there.
double Ramp(double x, double y)
{
    return 10.0 + x + y;
}

class MappedImageDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        surface.SetSize(kChartW, kChartH);
        surface.Fill(0);
        chart.SetSize(kChartW, kChartH);
        chart.SetDate(kDrawJD);
        chart.SetField(3.0);
        chart.SetCentre(83.8, -5.4);
        InitScreenTarget(target, nullptr, &surface, kChartW, kChartH);
    }
    void TearDown() override { ResetGlobalOptions(); }

    // An image of the chart's size and solution with a grey or colour ramp.
    std::unique_ptr<TChartMappedImage> RampImage(bool grey)
    {
        auto image = std::make_unique<TChartMappedImage>();
        image->FieldDeg = chart.Field;
        image->Wcs = WcsOfChart(chart);
        if (grey) {
            image->Texture8 = std::make_unique<TImg8>();
            image->Texture8->SetSize(kChartW, kChartH);
        } else {
            image->Texture32 = std::make_unique<TImg32>(false);
            image->Texture32->SetSize(kChartW, kChartH);
        }
        for (int32_t y = 0; y < kChartH; ++y)
            for (int32_t x = 0; x < kChartW; ++x) {
                const auto g = static_cast<uint8_t>(Ramp(x, y));
                if (grey)
                    image->Texture8->SetPixel(x, y, g);
                else
                    image->Texture32->SetPixel(x, y, static_cast<uint32_t>(g) << 16 | 0x4000 | (255u - g));
            }
        return image;
    }

    TImg32 surface{false};
    TAChart chart;
    TAtlasTarget target;
};

TEST(MappedImageCells, FollowTheImageSizeOnTheChart)
{
    EXPECT_EQ(MappedImageCells(20.0, 10.0), 7);
    EXPECT_EQ(MappedImageCells(0.1, 10.0), 5);
    EXPECT_EQ(MappedImageCells(3.0, 1.0), 10);
    EXPECT_EQ(MappedImageCells(60.0, 0.5), 100);
}

TEST_F(MappedImageDrawing, NothingWithoutAFieldOrASurface)
{
    auto image = RampImage(true);
    image->FieldDeg = 0.0;
    DrawMappedImage(target, chart, 0xFFFFFF, 100, *image, false);
    image->FieldDeg = chart.Field;
    TAtlasTarget page;
    InitPrintTarget(page, nullptr, TRect{0, 0, 100, 100}, 1.0, 1.0);
    DrawMappedImage(page, chart, 0xFFFFFF, 100, *image, false);
    for (int32_t y = 0; y < kChartH; ++y)
        for (int32_t x = 0; x < kChartW; ++x)
            ASSERT_EQ(surface.GetPixel(x, y), 0u) << x << " " << y;
}

// Every chart pixel whose texture position lies inside the texture takes the
// texture there, whatever the chart's turn and mirror.
TEST_F(MappedImageDrawing, MatchingSolutionLandsPixelForPixel)
{
    struct Case
    {
        double turnDeg;
        bool mirror;
        bool grey;
    };
    const Case cases[] = {{0, false, true},   {30, true, true},  {0, true, true},
                          {-50, false, true}, {0, false, false}, {30, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turnDeg << " " << c.mirror << " " << c.grey);
        surface.Fill(0);
        // The image is made on an unturned chart; the chart then turns.
        chart.SetRotation(0.0);
        chart.Mirror = false;
        auto image = RampImage(c.grey);
        chart.SetRotation(c.turnDeg * kRadPerDeg);
        chart.Mirror = c.mirror;
        DrawMappedImage(target, chart, 0xFFFFFF, 100, *image, c.turnDeg != 0.0);

        int32_t checked = 0;
        for (int32_t y = 1; y < kChartH - 1; ++y)
            for (int32_t x = 0; x < kChartW; ++x) {
                double ra, dec, tx, ty;
                chart.PixelToRaDec(x, y, ra, dec);
                image->Wcs.SkyToPixel(ra, dec, tx, ty);
                if (tx < 1.5 || ty < 1.5 || tx > kChartW - 2.5 || ty > kChartH - 2.5) continue;
                const uint32_t p = surface.GetPixel(x, y);
                ASSERT_EQ(p & 0xFF000000, kMappedImageMark) << x << " " << y;
                const double g = Ramp(tx, ty);
                if (c.grey) {
                    // Tint white at full opacity: each channel 255 g div 256.
                    const double expected = 255.0 * g / 256.0;
                    ASSERT_NEAR(p & 255, expected, 2.0) << x << " " << y;
                    ASSERT_EQ(p & 255, p >> 16 & 255);
                } else {
                    ASSERT_NEAR(p >> 16 & 255, g, 2.0) << x << " " << y;
                    ASSERT_EQ(p >> 8 & 255, 0x40u);
                    ASSERT_NEAR(p & 255, 255.0 - g, 2.0) << x << " " << y;
                }
                ++checked;
            }
        EXPECT_GT(checked, kChartW * kChartH / 3);
    }
}

TEST_F(MappedImageDrawing, GreyImageTintAndDefaultBluishGrey)
{
    auto image = RampImage(true);
    std::memset(image->Texture8->Pixels, 200, static_cast<size_t>(image->Texture8->Count));
    struct Case
    {
        uint32_t colour;
        double opacity;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFFFF, 0, 0x02525275}, // no tint: the bluish grey
        {0x000000, 100, 0x02525275},
        {0xFF8000, 50, 0x02633200}, // tint 0x7F4000, times 200 div 256
    };
    for (const Case& c : cases) {
        surface.Fill(0);
        DrawMappedImage(target, chart, c.colour, c.opacity, *image, false);
        EXPECT_EQ(surface.GetPixel(kChartW / 2, kChartH / 2), c.expected) << std::hex << c.colour;
    }
}

TEST_F(MappedImageDrawing, ColourImageLeavesFirstAndLastRows)
{
    auto image = RampImage(false);
    image->Texture32->Fill(0x808080);
    // Twice the chart's field around its centre, so every row is covered.
    image->Wcs.ScaleCD(2.0);
    image->Wcs.UpdateDerived();
    image->FieldDeg = 2.0 * chart.Field;
    DrawMappedImage(target, chart, 0, 100, *image, false);
    for (int32_t x = 0; x < kChartW; ++x) {
        EXPECT_EQ(surface.GetPixel(x, 0), 0u);
        EXPECT_EQ(surface.GetPixel(x, kChartH - 1), 0u);
        EXPECT_EQ(surface.GetPixel(x, 1), 0x02808080u);
        EXPECT_EQ(surface.GetPixel(x, kChartH - 2), 0x02808080u);
    }
}

#if defined(ORVETICA_TEST_WCSLIB)
// Bright spots on a dark texture carried through a rotated solution with SIP
// terms: each lands where wcslib's pixel-to-sky and the chart's gnomonic
// projection put it.
TEST_F(MappedImageDrawing, SipLandmarksLandWhereWcslibPutsThem)
{
    const std::vector<std::string> cards = test::FixtureCards("irac_sip.hdr");
    TWcsSolution wcs;
    ASSERT_TRUE(wcs.ReadFromHeader(test::HeaderOfCards(cards)));
    ASSERT_TRUE(wcs.HasSip);
    test::TWcslibSolution peer(test::CardStream(test::HeaderOfCards(cards)));
    ASSERT_TRUE(peer.Valid());

    constexpr int32_t side = 256;
    surface.SetSize(400, 400);
    surface.Fill(0);
    chart.SetSize(400, 400);
    InitScreenTarget(target, nullptr, &surface, 400, 400);
    double ra0, dec0;
    wcs.PixelToSkyDeg(127.5, 127.5, ra0, dec0);
    chart.SetField(0.15);
    chart.SetCentre(ra0, dec0);

    TChartMappedImage image;
    image.FieldDeg = 0.085;
    image.Wcs = wcs;
    image.Texture8 = std::make_unique<TImg8>();
    image.Texture8->SetSize(side, side);
    std::memset(image.Texture8->Pixels, 0, static_cast<size_t>(image.Texture8->Count));
    const int32_t marks[][2] = {{20, 20}, {235, 30}, {128, 128}, {40, 220}, {230, 236}};
    for (const auto& m : marks)
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx)
                image.Texture8->SetPixel(m[0] + dx, m[1] + dy, 250);
    DrawMappedImage(target, chart, 0xFFFFFF, 100, image, false);

    for (const auto& m : marks) {
        double ra, dec, ex, ey;
        peer.PixelToSky(m[0], m[1], ra, dec);
        ASSERT_TRUE(chart.RaDecToPixel(ra * kRadPerDeg, dec * kRadPerDeg, ex, ey));
        // The brightness-weighted centre of the written spot.
        double sum = 0.0, sx = 0.0, sy = 0.0;
        for (int32_t y = static_cast<int32_t>(ey) - 10; y <= static_cast<int32_t>(ey) + 10; ++y)
            for (int32_t x = static_cast<int32_t>(ex) - 10; x <= static_cast<int32_t>(ex) + 10; ++x) {
                const double b = surface.GetPixel(x, y) & 255;
                sum += b;
                sx += b * x;
                sy += b * y;
            }
        ASSERT_GT(sum, 0.0) << m[0] << " " << m[1];
        EXPECT_NEAR(sx / sum, ex, 1.0) << m[0] << " " << m[1];
        EXPECT_NEAR(sy / sum, ey, 1.0) << m[0] << " " << m[1];
    }
}
#endif

class MilkyWayDrawing : public MappedImageDrawing
{
protected:
    // The chart centred on the middle of the band, the sky picture 121 x 16
    // so that cell corners fall on its pixels.
    void CentreOnBand(double field)
    {
        TVectorGrid grid;
        grid.Build(0.255, -1.135, 0.69, -0.01, 0.04);
        double ra, dec;
        grid.vectors[7 * TVectorGrid::kColumns + 60].ToSpherical(ra, dec);
        chart.SetField(field);
        chart.SetCentre(ra * kDegPerRad, dec * kDegPerRad);
        sky.SetSize(121, 16);
        std::memset(sky.Pixels, 200, static_cast<size_t>(sky.Count));
    }
    int32_t Glowing() const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < kChartH; ++y)
            for (int32_t x = 0; x < kChartW; ++x)
                if ((surface.GetPixel(x, y) & 0xFF000000) == kMilkyWayMark) ++n;
        return n;
    }

    TImg8 sky;
};

TEST_F(MilkyWayDrawing, GlowFollowsTheField)
{
    struct Case
    {
        double field;
        int32_t d; // 0: no glow
    };
    // Strength ln(1 + (e^3 - 1)(F - 5) / 5) / 3 between 5 and 10 degrees.
    const double half = std::log(1.0 + (std::exp(3.0) - 1.0) * 0.5) / 3.0;
    const Case cases[] = {
        {4.0, 0}, {5.0, 0}, {7.5, static_cast<int32_t>(std::nearbyint(60.0 * half))}, {10.0, 60}, {20.0, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        surface.Fill(0);
        CentreOnBand(c.field);
        DrawMilkyWay(target, chart, sky);
        const uint32_t p = surface.GetPixel(kChartW / 2, kChartH / 2);
        if (c.d == 0) {
            EXPECT_EQ(Glowing(), 0);
            continue;
        }
        EXPECT_EQ(Glowing(), kChartW * kChartH);
        const uint32_t e = static_cast<uint32_t>(std::nearbyint(c.d * 0.7));
        EXPECT_EQ(p, kMilkyWayMark | (e * 200 >> 8) * 0x10100 | (c.d * 200 >> 8));
        EXPECT_LT(p & 255, 60u);
    }
}

TEST_F(MilkyWayDrawing, NoDataCornersAndTheGroundAreLeftAlone)
{
    CentreOnBand(10.0);
    // The corner of four cells at the chart's centre.
    sky.SetPixel(60, 7, 255);
    DrawMilkyWay(target, chart, sky);
    EXPECT_EQ(surface.GetPixel(kChartW / 2, kChartH / 2), 0u);
    EXPECT_GT(Glowing(), 0);

    surface.Fill(0);
    std::memset(sky.Pixels, 255, static_cast<size_t>(sky.Count));
    DrawMilkyWay(target, chart, sky);
    EXPECT_EQ(Glowing(), 0);

    surface.Fill(kChartGroundColour);
    std::memset(sky.Pixels, 200, static_cast<size_t>(sky.Count));
    DrawMilkyWay(target, chart, sky);
    EXPECT_EQ(surface.GetPixel(kChartW / 2, kChartH / 2), kChartGroundColour);
}

} // namespace mapped_image_drawing_test
} // namespace ov
