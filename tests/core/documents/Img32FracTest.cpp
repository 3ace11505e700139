#include "documents/drawing/Img32Frac.h"

#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

namespace ov {
namespace {

// A 4 x 3 surface whose pixels differ in every byte.
void Paint(TImg32& surface)
{
    surface.SetSize(4, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            surface.SetPixel(x, y, 0x10203040u + 0x01020304u * static_cast<uint32_t>(x + 4 * y) * 9u);
    }
}

uint32_t Byte(uint32_t p, int32_t k)
{
    return (p >> (8 * k)) & 255u;
}

TEST(Img32FracTest, IntegerPositionsGiveThePixel)
{
    TImg32 surface(false);
    Paint(surface);
    for (const bool sse : {false, true}) {
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                EXPECT_EQ(surface.SampleBilinear(static_cast<float>(x), static_cast<float>(y), false, sse),
                          surface.GetPixel(x, y))
                    << x << " " << y << " " << sse;
            }
        }
    }
}

TEST(Img32FracTest, OutsideTheSurface)
{
    TImg32 surface(false);
    surface.SetSize(3, 2);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x)
            surface.SetPixel(x, y, 0xC8C8C8C8u);
    }
    // Half a pixel left of (0, 0): half of a zero pixel, or the edge pixel.
    EXPECT_EQ(surface.SampleBilinear(-0.5f, 0.0f, false, true), 0x64646464u);
    EXPECT_EQ(surface.SampleBilinear(-0.5f, 0.0f, false, false), 0x64646464u);
    EXPECT_EQ(surface.SampleBilinear(-0.5f, 0.0f, true, true), 0xC8C8C8C8u);
    // The last column needs the border path: the block would take column 3.
    surface.SetPixel(2, 0, 0x20202020u);
    EXPECT_EQ(surface.SampleBilinear(2.0f, 0.0f, false, true), 0x20202020u);
    EXPECT_EQ(surface.SampleBilinear(2.5f, 0.0f, true, true), 0x20202020u);
    EXPECT_EQ(surface.SampleBilinear(2.5f, 0.0f, false, true), 0x10101010u);
}

TEST(Img32FracTest, BlendsOfBothPaths)
{
    // Exactly between two pixels, each byte of the SSE path is the floor of
    // the mean.
    EXPECT_EQ(BilinearPixelSse(0x00000000u, 0xFF80400Au, 0, 0, 128, 0), 0x7F402005u);
    EXPECT_EQ(BilinearPixel128(0x00000000u, 0xFF80400Au, 0, 0, 128, 0), 0x7F402005u);
    // Vertical only.
    EXPECT_EQ(BilinearPixelSse(0x10101010u, 0u, 0x30303030u, 0u, 0, 64), 0x18181818u);
    // Random blocks: each within the range of its four pixels; the 7-bit
    // weights lose up to one unit in each of the two steps.
    std::mt19937 gen(5);
    std::uniform_int_distribution<uint32_t> pixel;
    std::uniform_int_distribution<int32_t> weight(0, 255);
    for (int32_t i = 0; i < 2000; ++i) {
        const uint32_t p[4] = {pixel(gen), pixel(gen), pixel(gen), pixel(gen)};
        const int32_t wx = weight(gen), wy = weight(gen);
        const uint32_t a = BilinearPixelSse(p[0], p[1], p[2], p[3], wx, wy);
        const uint32_t b = BilinearPixel128(p[0], p[1], p[2], p[3], wx, wy);
        for (int32_t k = 0; k < 4; ++k) {
            ASSERT_LE(std::abs(static_cast<int32_t>(Byte(a, k)) - static_cast<int32_t>(Byte(b, k))), 2);
            uint32_t lo = 255, hi = 0;
            for (const uint32_t q : p) {
                lo = std::min(lo, Byte(q, k));
                hi = std::max(hi, Byte(q, k));
            }
            ASSERT_GE(Byte(a, k), lo);
            ASSERT_LE(Byte(a, k), hi);
            // The SSE path is the exact two-step blend.
            const auto blend = [](uint32_t u, uint32_t v, int32_t w) {
                return (u * static_cast<uint32_t>(256 - w) + v * static_cast<uint32_t>(w)) >> 8;
            };
            ASSERT_EQ(Byte(a, k), blend(blend(Byte(p[0], k), Byte(p[1], k), wx),
                                        blend(Byte(p[2], k), Byte(p[3], k), wx), wy));
        }
    }
}

} // namespace
} // namespace ov
