// The texture-mapped triangles of the atlas: the affine map through three
// vertices, the grey and colour rasterisers with their thresholds, tints,
// layer marks and row limits, and vertices far off the chart.

#include "atlas/MappedTriangles.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ov {
namespace mapped_triangles_test {

constexpr int32_t kSurfaceW = 40;
constexpr int32_t kSurfaceH = 30;

// A vertex whose texture position is its chart position.
TMapVertex Same(double x, double y)
{
    return {x, y, x, y};
}

void FillTexture(TImg8& texture, uint8_t value, int32_t side = 64)
{
    texture.SetSize(side, side);
    std::memset(texture.Pixels, value, static_cast<size_t>(texture.Count));
}

class MappedTriangles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        surface.SetSize(kSurfaceW, kSurfaceH);
        surface.Fill(0);
    }
    // A triangle well inside the surface; (15, 15) lies within it.
    void Grey(double intensity, uint32_t tint, uint32_t mark = kMappedImageMark)
    {
        FillTriangleGrey(Same(5, 5), Same(35, 8), Same(10, 25), texture, surface, intensity, tint, mark);
    }
    int32_t WrittenCount(uint32_t mark) const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < surface.Height; ++y)
            for (int32_t x = 0; x < surface.Width; ++x)
                if ((surface.GetPixel(x, y) & 0xFF000000) == mark) ++n;
        return n;
    }

    TImg32 surface{false};
    TImg8 texture;
};

TEST(TriangleSetup, OutsideOnlyWhenAllVerticesAreBeyondOneEdge)
{
    struct Case
    {
        TMapVertex a, b, c;
        bool outside;
    };
    const Case cases[] = {
        {Same(-1, 5), Same(-3, 50), Same(-0.5, -9), true}, {Same(-1, 5), Same(-3, 50), Same(0, -9), false},
        {Same(3, -1), Same(50, -2), Same(-4, -0.1), true}, {Same(41, 3), Same(45, 9), Same(40.5, 60), true},
        {Same(40, 3), Same(45, 9), Same(40.5, 60), false}, // x = W is not beyond
        {Same(3, 31), Same(9, 30.5), Same(-5, 99), true},  {Same(-5, -5), Same(50, -5), Same(-5, 50), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriangleOutside(c.a, c.b, c.c, kSurfaceW, kSurfaceH), c.outside) << c.a.X << " " << c.c.Y;
}

TEST(TriangleSetup, MapPassesThroughTheVertices)
{
    const auto u = [](double x, double y) { return 2.0 * x + 3.0 * y + 7.0; };
    const auto v = [](double x, double y) { return -x + 0.5 * y - 4.0; };
    const double pts[3][2] = {{1.5, 2.0}, {40.0, -3.0}, {7.0, 33.0}};
    TMapVertex vs[3];
    for (int i = 0; i < 3; ++i)
        vs[i] = {pts[i][0], pts[i][1], u(pts[i][0], pts[i][1]), v(pts[i][0], pts[i][1])};
    TTextureMap map;
    ASSERT_TRUE(SetupTextureMap(vs[0], vs[1], vs[2], map));
    EXPECT_NEAR(map.Dudx, 2.0, 1e-12);
    EXPECT_NEAR(map.Dudy, 3.0, 1e-12);
    EXPECT_NEAR(map.U0, 7.0, 1e-11);
    EXPECT_NEAR(map.Dvdx, -1.0, 1e-12);
    EXPECT_NEAR(map.Dvdy, 0.5, 1e-12);
    EXPECT_NEAR(map.V0, -4.0, 1e-11);
}

TEST(TriangleSetup, UnusableTriangles)
{
    struct Case
    {
        const char* what;
        TMapVertex a, b, c;
        bool usable;
    };
    const Case cases[] = {
        // One row: the third vertex is lifted 0.0105 off it, so the map exists.
        {"flat", Same(0, 5), Same(10, 5), Same(20, 5), true},
        {"third just off the row", Same(0, 0), Same(10, 5), {20, 5.005, 20, 5.005}, true},
        {"collinear", Same(0, 0), Same(10, 10), Same(20, 20), false},
        {"steep u", {0, 0, 0, 0}, {1, 0, 501, 0}, {0, 1, 0, 1}, false},
        {"steep v", {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 501}, false},
        {"step 500", {0, 0, 0, 0}, {1, 0, 500, 0}, {0, 1, 0, 1}, true},
        {"far offset", {0, 0, 600000, 0}, {1, 0, 600001, 0}, {0, 1, 600000, 1}, false},
        {"near offset", {0, 0, 400000, 0}, {1, 0, 400001, 0}, {0, 1, 400000, 1}, true},
        {"not a number", {NAN, 0, 0, 0}, Same(1, 0), Same(0, 1), false},
    };
    for (const Case& c : cases) {
        TTextureMap map;
        EXPECT_EQ(SetupTextureMap(c.a, c.b, c.c, map), c.usable) << c.what;
    }
}

TEST_F(MappedTriangles, GreyThresholdsIntensitiesAndTints)
{
    struct Case
    {
        const char* what;
        uint8_t g;
        double intensity;
        uint32_t tint;
        uint32_t expected; // at (15, 15); 0 untouched
    };
    const Case cases[] = {
        {"4 shows the sky", 4, 2.5, 0, 0},
        {"5 is written", 5, 2.5, 0, 0x02020202},
        // d = 150, e = 105: blue 150 g div 256, red = green 105 g div 256.
        {"bluish grey", 200, 2.5, 0, 0x02525275},
        {"tint", 200, 2.5, 0x804020, 0x02643219},
        {"intensity rounding to 1", 200, 0.02, 0, 0},
        // d = 30, e = 21.
        {"faint", 200, 0.5, 0, 0x02101017},
    };
    for (const Case& c : cases) {
        surface.Fill(0);
        FillTexture(texture, c.g);
        Grey(c.intensity, c.tint);
        EXPECT_EQ(surface.GetPixel(15, 15), c.expected) << c.what;
    }
}

TEST_F(MappedTriangles, GreyFollowsTheTexture)
{
    // A ramp along x: each pixel takes the texture at its own position.
    texture.SetSize(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            texture.SetPixel(x, y, static_cast<uint8_t>(20 + 5 * x));
    Grey(2.5, 0xFFFFFF);
    for (const int32_t x : {8, 12, 20, 28}) {
        const uint32_t g = 20 + 5 * x;
        const uint32_t c = 255 * g >> 8;
        EXPECT_EQ(surface.GetPixel(x, 10), kMappedImageMark | c << 16 | c << 8 | c) << x;
    }
    EXPECT_EQ(surface.GetPixel(2, 2), 0u);
    EXPECT_EQ(surface.GetPixel(36, 26), 0u);
}

TEST_F(MappedTriangles, LayerMarkKeepsTheFirstWriteOfALayer)
{
    FillTexture(texture, 255);
    FillTriangleGrey(Same(2, 2), Same(30, 2), Same(2, 28), texture, surface, 2.5, 0x0000FF, kMappedImageMark);
    // Overlaps the first triangle about (8, 8); (25, 20) is its own.
    FillTriangleGrey(Same(5, 5), Same(38, 5), Same(38, 28), texture, surface, 2.5, 0xFF0000,
                     kMappedImageMark);
    EXPECT_EQ(surface.GetPixel(8, 6), kMappedImageMark | 0xFE);
    EXPECT_EQ(surface.GetPixel(33, 20), kMappedImageMark | 0xFE0000);
    // Another layer covers it.
    FillTriangleGrey(Same(2, 2), Same(30, 2), Same(2, 28), texture, surface, 2.5, 0x00FF00, kMilkyWayMark);
    EXPECT_EQ(surface.GetPixel(8, 6), kMilkyWayMark | 0xFE00);
    // A pixel that already holds the layer's mark is left alone, whatever
    // its colour.
    surface.SetPixel(20, 10, kMilkyWayMark | 0x123456);
    FillTriangleGrey(Same(5, 5), Same(38, 5), Same(38, 28), texture, surface, 2.5, 0x00FFFF, kMilkyWayMark);
    EXPECT_EQ(surface.GetPixel(20, 10), kMilkyWayMark | 0x123456);
}

TEST_F(MappedTriangles, ColourScalesByOpacityAndLeavesFirstAndLastRows)
{
    TImg32 colour(false);
    colour.SetSize(64, 64);
    colour.Fill(0xC86432);
    struct Case
    {
        double opacity;
        uint32_t expected;
    };
    for (const Case& c : {Case{100, 0x02C86432}, Case{50, 0x02643219}, Case{0, 0x02000000}}) {
        for (const bool sse : {false, true}) {
            surface.Fill(0);
            // Covers the whole surface.
            FillTriangleColour(Same(-10, -10), Same(100, -10), Same(-10, 100), colour, surface, c.opacity,
                               kMappedImageMark, sse);
            for (int32_t x = 0; x < kSurfaceW; ++x) {
                EXPECT_EQ(surface.GetPixel(x, 0), 0u);
                EXPECT_EQ(surface.GetPixel(x, kSurfaceH - 1), 0u);
            }
            EXPECT_EQ(surface.GetPixel(0, 1), c.expected);
            EXPECT_EQ(surface.GetPixel(kSurfaceW - 1, kSurfaceH - 2), c.expected);
            EXPECT_EQ(WrittenCount(kMappedImageMark), kSurfaceW * (kSurfaceH - 2));
        }
    }
}

TEST_F(MappedTriangles, GreyCoversFirstAndLastRows)
{
    FillTexture(texture, 200, 128);
    FillTriangleGrey(Same(-10, -10), Same(100, -10), Same(-10, 100), texture, surface, 2.5, 0,
                     kMappedImageMark);
    EXPECT_EQ(WrittenCount(kMappedImageMark), kSurfaceW * kSurfaceH);
}

TEST_F(MappedTriangles, VerticesFarOffTheChart)
{
    FillTexture(texture, 200);
    // A sliver reaching 10^12 pixels to the right: only the surface's
    // columns are walked.
    FillTriangleGrey({5, 5, 5, 5}, {1e12, 15, 40, 15}, {5, 25, 5, 25}, texture, surface, 2.5, 0,
                     kMappedImageMark);
    EXPECT_EQ(surface.GetPixel(30, 15), 0x02525275u);
    EXPECT_EQ(surface.GetPixel(4, 15), 0u);
    EXPECT_EQ(surface.GetPixel(30, 26), 0u);

    // A triangle of 2 x 10^12 pixels around the whole surface: only its rows.
    surface.Fill(0);
    FillTriangleGrey(Same(-1e12, -1e12), {1e12, -1e12, 1e12, -1e12}, {0, 1e12, 0, 1e12}, texture, surface,
                     2.5, 0, kMappedImageMark);
    EXPECT_EQ(surface.GetPixel(20, 15), 0x02525275u);
    EXPECT_EQ(WrittenCount(kMappedImageMark), kSurfaceW * kSurfaceH);
}

// The rasterisers read the texture in place; every pixel must still be what
// the textures' own bilinear samplers give at its texture position, inside
// the texture and across its edges.
TEST_F(MappedTriangles, SamplesMatchTheTexturesOwnSamplers)
{
    texture.SetSize(24, 20);
    TImg32 colour(false);
    colour.SetSize(24, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const auto v = static_cast<uint32_t>((x * 37 + y * 91) % 251);
            texture.SetPixel(x, y, static_cast<uint8_t>(v));
            colour.SetPixel(x, y, v << 16 | (255 - v) << 8 | (v * 7 & 255));
        }
    // u = 0.61 x + 0.23 y - 2.2, v = -0.17 x + 0.71 y + 1.3: reaches past
    // every edge of the texture.
    const auto at = [](double x, double y) {
        return TMapVertex{x, y, 0.61 * x + 0.23 * y - 2.2, -0.17 * x + 0.71 * y + 1.3};
    };
    const TMapVertex a = at(-2, -2), b = at(45, -2), c = at(-2, 35), d = at(45, 35);
    TTextureMap map;
    ASSERT_TRUE(SetupTextureMap(a, b, c, map));
    // The rasterisers step the position along each row, which may move it by
    // a few 1/32768 pixel from this direct one and so the weights by 1/256:
    // a unit of the grey sample, up to two of a colour sample, which blends
    // across and then between the rows.
    const auto position = [&](int32_t x, int32_t y, double& u, double& v) {
        u = std::llrint((map.Dudx * x + map.Dudy * y + map.U0) * 32768.0) / 32768.0;
        v = std::llrint((map.Dvdx * x + map.Dvdy * y + map.V0) * 32768.0) / 32768.0;
    };

    FillTriangleGrey(a, b, c, texture, surface, 2.5, 0xFFFFFF, kMappedImageMark);
    FillTriangleGrey(d, b, c, texture, surface, 2.5, 0xFFFFFF, kMappedImageMark);
    for (int32_t y = 0; y < kSurfaceH; ++y)
        for (int32_t x = 0; x < kSurfaceW; ++x) {
            double u, v;
            position(x, y, u, v);
            const uint32_t g = texture.SampleBilinear(static_cast<float>(u), static_cast<float>(v));
            const uint32_t p = surface.GetPixel(x, y);
            if (g <= 4) {
                EXPECT_EQ(p, 0u) << x << " " << y;
                continue;
            }
            EXPECT_EQ(p >> 24, kMappedImageMark >> 24);
            EXPECT_NEAR(static_cast<double>(p & 255), 255 * g >> 8, 1.0) << x << " " << y;
        }

    for (const bool sse : {false, true}) {
        surface.Fill(0);
        FillTriangleColour(a, b, c, colour, surface, 100, kMappedImageMark, sse);
        FillTriangleColour(d, b, c, colour, surface, 100, kMappedImageMark, sse);
        for (int32_t y = 1; y < kSurfaceH - 1; ++y)
            for (int32_t x = 0; x < kSurfaceW; ++x) {
                double u, v;
                position(x, y, u, v);
                const uint32_t s =
                    colour.SampleBilinear(static_cast<float>(u), static_cast<float>(v), true, sse);
                const uint32_t p = surface.GetPixel(x, y);
                EXPECT_EQ(p >> 24, kMappedImageMark >> 24);
                for (const int shift : {0, 8, 16})
                    EXPECT_NEAR(static_cast<double>(p >> shift & 255), static_cast<double>(s >> shift & 255),
                                2.0)
                        << x << " " << y << " " << sse;
            }
    }
}

// The grey rasteriser draws spans inside the texture four pixels at a time
// when vector code is allowed; every pixel must be the one the pixel-by-pixel
// loop writes, whatever the scale, turn, texture size, span length and
// position, with spans reaching past the texture's and the surface's edges
// and pixels already holding the layer's mark or another's.
TEST(GreyTriangleVectorPath, WritesTheSamePixelsAsThePixelLoop)
{
    struct Case
    {
        int32_t textureW, textureH;
        double scale, turnDeg, u0, v0;
        uint32_t tint;
    };
    const Case cases[] = {
        {37, 23, 0.37, 0.0, 1.2, 0.7, 0},
        {64, 64, 1.0, 0.0, 0.0, 0.0, 0xFFFFFF},
        {61, 47, 1.7, 33.0, 20.0, -3.0, 0x7F3FC1},
        {97, 89, 2.9, -71.0, 40.0, 80.0, 0},
        {250, 131, 6.1, 180.0, 240.0, 120.0, 0x00FF80},
        {5, 3, 0.11, 12.0, 0.4, 0.3, 0x102030},
        {123, 111, 0.5, 90.0, 60.0, -2.0, 0},
        {41, 43, 1.0, 0.0, -0.5, -0.5, 0xFFFFFF},
    };
    const bool permitted = platform::GetPermitSSE();
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 24;
    };
    for (const Case& c : cases) {
        TImg8 texture;
        texture.SetSize(c.textureW, c.textureH);
        for (int32_t i = 0; i < texture.Count; ++i)
            texture.Pixels[i] = static_cast<uint8_t>(next());
        const double turn = c.turnDeg * 3.141592653589793 / 180.0;
        const auto at = [&](double x, double y) {
            return TMapVertex{x, y, c.scale * (std::cos(turn) * x - std::sin(turn) * y) + c.u0,
                              c.scale * (std::sin(turn) * x + std::cos(turn) * y) + c.v0};
        };
        // A fan of triangles over and past the surface, overlapping.
        const TMapVertex tris[][3] = {{at(-3.2, -1.7), at(44.6, 2.3), at(7.1, 33.4)},
                                      {at(61.3, 31.9), at(44.6, 2.3), at(7.1, 33.4)},
                                      {at(12.5, 4.5), at(27.49, 6.51), at(19.5, 21.5)},
                                      {at(0.5, 28.5), at(39.5, 27.5), at(20.0, 0.4)}};
        TImg32 scalar(false), vector(false);
        for (TImg32* surface : {&scalar, &vector}) {
            surface->SetSize(43, 31);
            for (int32_t y = 0; y < surface->Height; ++y)
                for (int32_t x = 0; x < surface->Width; ++x) {
                    const uint32_t mark = (x * 7 + y * 3) % 11 == 0 ? kMappedImageMark
                                          : (x + y * 5) % 13 == 0   ? kMilkyWayMark
                                                                    : 0;
                    surface->SetPixel(x, y, mark | static_cast<uint32_t>(x * 977 + y * 131));
                }
        }
        for (const bool sse : {false, true}) {
            platform::SetPermitSSE(sse);
            for (const auto& t : tris)
                FillTriangleGrey(t[0], t[1], t[2], texture, sse ? vector : scalar, 2.5, c.tint,
                                 kMappedImageMark);
        }
        platform::SetPermitSSE(permitted);
        int32_t drawn = 0;
        for (int32_t y = 0; y < scalar.Height; ++y)
            for (int32_t x = 0; x < scalar.Width; ++x) {
                ASSERT_EQ(vector.GetPixel(x, y), scalar.GetPixel(x, y))
                    << c.textureW << "x" << c.textureH << " at " << x << " " << y;
                const uint32_t p = scalar.GetPixel(x, y);
                if ((p & 0xFF000000) == kMappedImageMark && p != (kMappedImageMark | (x * 977 + y * 131)))
                    ++drawn;
            }
        EXPECT_GT(drawn, 100) << c.textureW << "x" << c.textureH;
    }
}

} // namespace mapped_triangles_test
} // namespace ov
