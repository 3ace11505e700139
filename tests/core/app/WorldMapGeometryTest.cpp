#include "app/dialogs/WorldMapGeometry.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov {
namespace {

TEST(WorldMapGeometryTest, NormalizeLongitudeTradesTheEnds)
{
    const struct
    {
        double in;
        double out;
    } cases[] = {
        {0, 0},      {179.5, 179.5}, {180, -180}, {-180, 180}, {540, -180},
        {-540, 180}, {190, -170},    {-190, 170}, {725, 5},    {1e12 + 10, -70},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NormalizeLongitude(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(NormalizeLongitude(std::numeric_limits<double>::infinity())));
}

TEST(WorldMapGeometryTest, PixelsAndPositions)
{
    double lon = 0;
    double lat = 0;
    PixelToLonLat(0, 0, lon, lat);
    EXPECT_DOUBLE_EQ(lon, 180.0); // the first column reads +180
    EXPECT_DOUBLE_EQ(lat, -90.0);
    PixelToLonLat(600, 300, lon, lat);
    EXPECT_DOUBLE_EQ(lon, 0.0);
    EXPECT_DOUBLE_EQ(lat, 0.0);
    PixelToLonLat(1199, 599, lon, lat);
    EXPECT_DOUBLE_EQ(lon, 179.7);
    EXPECT_DOUBLE_EQ(lat, 89.7);

    const struct
    {
        double lon, lat;
        int32_t x, row;
    } cases[] = {
        {180, 0, 0, 300},    {-180, 0, 1200, 300},  {0, 90, 600, 600},
        {-10, 45, 567, 450}, {1.0, -1.0, 603, 297}, {-179.9, 90.1, 0, 600},
    };
    for (const auto& c : cases) {
        int32_t x = -1;
        int32_t row = -1;
        LonLatToPixel(c.lon, c.lat, x, row);
        EXPECT_EQ(x, c.x) << c.lon;
        EXPECT_EQ(row, c.row) << c.lat;
    }
}

TEST(WorldMapGeometryTest, PositionText)
{
    EXPECT_EQ(PositionText(7.5, -33.25), "+7.5  -33.3");
    EXPECT_EQ(PositionText(0, 45), "0.0  +45.0");
    EXPECT_EQ(PositionText(-180, 0.04), "-180.0  +0.0");
}

TEST(WorldMapGeometryTest, FillRectBorderedOrdersCornersAndClips)
{
    TImg32 surface(false);
    surface.SetSize(6, 5);
    surface.Fill(0);
    FillRectBordered(surface, 4, 3, 1, 0, 0xAA, 0xEE);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            uint32_t want = 0;
            if (x >= 1 && x <= 4 && y <= 3) want = (x == 1 || x == 4 || y == 0 || y == 3) ? 0xEE : 0xAA;
            EXPECT_EQ(surface.GetPixel(x, y), want) << x << "," << y;
        }
    // Mostly outside: only the inside part is drawn, the far edges stay away.
    surface.Fill(0);
    FillRectBordered(surface, -2000000000, -3, 2, 2000000000, 0xAA, 0xEE);
    EXPECT_EQ(surface.GetPixel(0, 2), 0xAAu);
    EXPECT_EQ(surface.GetPixel(2, 2), 0xEEu);
    EXPECT_EQ(surface.GetPixel(3, 2), 0u);
}

TEST(WorldMapGeometryTest, MarkerAtTheEdgeIsClipped)
{
    TImg32 surface(false);
    surface.SetSize(kWorldMapWidth, kWorldMapHeight);
    surface.Fill(0x123456);
    DrawMarker(surface, 180.0, 0.0); // pixel (0, 300)
    // The two outlines.
    EXPECT_EQ(surface.GetPixel(0, 0), 0x6060C0u);
    EXPECT_EQ(surface.GetPixel(1199, 599), 0x6060C0u);
    EXPECT_EQ(surface.GetPixel(0, 310), 0x6060C0u); // over the upward bar
    EXPECT_EQ(surface.GetPixel(1, 310), 0x404080u);
    EXPECT_EQ(surface.GetPixel(2, 310), 0x123456u);
    // The right bar, x 4..18, rows 299..301.
    EXPECT_EQ(surface.GetPixel(10, 300), 0xFF8000u);
    EXPECT_EQ(surface.GetPixel(10, 301), 0xFF0000u);
    EXPECT_EQ(surface.GetPixel(18, 300), 0xFF0000u);
    EXPECT_EQ(surface.GetPixel(3, 300), 0x123456u);
    EXPECT_EQ(surface.GetPixel(19, 300), 0x123456u);
    // The left bar lies outside: nothing of it wraps to the far edge.
    for (int32_t x = 1180; x < 1198; ++x)
        EXPECT_EQ(surface.GetPixel(x, 300), 0x123456u) << x;
}

TEST(WorldMapGeometryTest, MarkerInTheMiddle)
{
    TImg32 surface(false);
    surface.SetSize(kWorldMapWidth, kWorldMapHeight);
    surface.Fill(0);
    DrawMarker(surface, 0.0, 0.0); // pixel (600, 300)
    EXPECT_EQ(surface.GetPixel(600, 300), 0u);
    EXPECT_EQ(surface.GetPixel(600, 303), 0u);
    EXPECT_EQ(surface.GetPixel(600, 304), 0xFF0000u);
    EXPECT_EQ(surface.GetPixel(600, 305), 0xFF8000u);
    EXPECT_EQ(surface.GetPixel(600, 318), 0xFF0000u);
    EXPECT_EQ(surface.GetPixel(600, 319), 0u);
    EXPECT_EQ(surface.GetPixel(599, 310), 0xFF0000u);
    EXPECT_EQ(surface.GetPixel(590, 300), 0xFF8000u);
    EXPECT_EQ(surface.GetPixel(610, 300), 0xFF8000u);
    EXPECT_EQ(surface.GetPixel(600, 290), 0xFF8000u);
    EXPECT_EQ(surface.GetPixel(603, 300), 0u);
}

} // namespace
} // namespace ov

namespace ov {
namespace {

TEST(WorldMapFileTest, TheBuiltMapLoadsNorthUp)
{
#ifdef ORVETICA_TEST_WORLD_MAP
    TImg32 map(false);
    ASSERT_TRUE(map.LoadScrambledBitmap(ORVETICA_TEST_WORLD_MAP));
    EXPECT_EQ(map.Width, kWorldMapWidth);
    EXPECT_EQ(map.Height, kWorldMapHeight);
    const auto at = [&map](double lon, double lat) {
        int32_t x = 0;
        int32_t row = 0;
        LonLatToPixel(lon, lat, x, row);
        return map.GetPixel(x, row);
    };
    const auto red = [](uint32_t p) { return int32_t((p >> 16) & 0xFF); };
    const auto blue = [](uint32_t p) { return int32_t(p & 0xFF); };
    // The Sahara is sand, the middle of the Pacific and the Atlantic water.
    EXPECT_GT(red(at(12.0, 23.0)), blue(at(12.0, 23.0)));
    EXPECT_GT(blue(at(-150.0, 0.0)), red(at(-150.0, 0.0)));
    EXPECT_GT(blue(at(-30.0, -20.0)), red(at(-30.0, -20.0)));
    // Australia, south of the equator and east.
    EXPECT_GT(red(at(134.0, -25.0)), blue(at(134.0, -25.0)));
#else
    GTEST_SKIP() << "the build has no world map (xplanet-images missing)";
#endif
}

} // namespace
} // namespace ov
