/*
 * Checks sampling between pixels, blending, scaled drawing, rotation, affine mapping and shifting
 * on surfaces. Expected values come from the same formulas computed one pixel at a time, and many
 * tests run both with and without SSE, so the two paths are held to one result. Larger operations
 * are checked against smaller ones: transforms and fractional shifts against SampleBilinear,
 * weighted drawing against BlendPixelScalar. The main cases also run on every storage kind that
 * the support header lists.
 */
#include "documents/drawing/Img32Frac.h"

#include "documents/drawing/TImg32.h"

#include "core/documents/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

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

// Byte 0 is blue and byte 3 is transparency.
uint32_t Byte(uint32_t p, int32_t k)
{
    return (p >> (8 * k)) & 255u;
}

// Positions in the last row and column are included. Their right or upper neighbours lie outside
// the surface but have weight 0, so they must not change the result.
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
    // Every byte is 200, so half of it blended with zero is 100, or 0x64. The third argument of
    // SampleBilinear chooses what lies outside: false gives zero pixels, true repeats the edge
    // pixel.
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
    // At 2.0 the missing column 3 has weight 0. At 2.5 it counts for half: the repeated edge keeps
    // 0x20, a zero pixel leaves 0x10.
    EXPECT_EQ(surface.SampleBilinear(2.0f, 0.0f, false, true), 0x20202020u);
    EXPECT_EQ(surface.SampleBilinear(2.5f, 0.0f, true, true), 0x20202020u);
    EXPECT_EQ(surface.SampleBilinear(2.5f, 0.0f, false, true), 0x10101010u);
}

TEST(Img32FracTest, BlendsOfBothPaths)
{
    // Exactly between two pixels, each byte of the SSE path is the floor of
    // the mean.
    EXPECT_EQ(BilinearPixelSse(0x00000000u, 0xFF80400Au, 0, 0, 128, 0), 0x7F402005u);
    // A weight of 128 out of 256 is exactly 64 out of 128, so the 7-bit path loses nothing here
    // and must give the same pixel.
    EXPECT_EQ(BilinearPixel128(0x00000000u, 0xFF80400Au, 0, 0, 128, 0), 0x7F402005u);
    // Vertical only.
    EXPECT_EQ(BilinearPixelSse(0x10101010u, 0u, 0x30303030u, 0u, 0, 64), 0x18181818u);
    // Random blocks: each within the range of its four pixels; the 7-bit
    // weights lose up to one unit in each of the two steps.
    std::mt19937 gen(5);
    // The generator has a fixed seed, so a failing block comes up again on the next run.
    std::uniform_int_distribution<uint32_t> pixel;
    std::uniform_int_distribution<int32_t> weight(0, 255);
    for (int32_t i = 0; i < 2000; ++i) {
        const uint32_t p[4] = {pixel(gen), pixel(gen), pixel(gen), pixel(gen)};
        const int32_t wx = weight(gen), wy = weight(gen);
        const uint32_t a = BilinearPixelSse(p[0], p[1], p[2], p[3], wx, wy);
        const uint32_t b = BilinearPixel128(p[0], p[1], p[2], p[3], wx, wy);
        for (int32_t k = 0; k < 4; ++k) {
            // The 7-bit path is held to within 2 of the SSE result; the range and exact checks
            // below are made on the SSE result.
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
                // The weights add up to 256, so two equal bytes blend to themselves.
                return (u * static_cast<uint32_t>(256 - w) + v * static_cast<uint32_t>(w)) >> 8;
            };
            // The order matters, because each step rounds down. With rows (1, 3) and (2, 2) and
            // both weights 128, blending along x first gives 2, along y first gives 1.
            ASSERT_EQ(Byte(a, k), blend(blend(Byte(p[0], k), Byte(p[1], k), wx),
                                        blend(Byte(p[2], k), Byte(p[3], k), wx), wy));
        }
    }
}

} // namespace

namespace img32_frac_test {

using test::Dump;
using test::FillNumbered;
using test::kAllStorages;
using test::NameOf;
using test::Numbered;
using test::TStorage;
using test::TSurface;

// Pixels that differ in every byte, transparency included.
void FillRandom(TImg32& s, uint32_t seed)
{
    // The same seed and size give the same pixels.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<uint32_t> pixel;
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            s.SetPixel(x, y, pixel(gen));
}

TEST(Img32FracTest, BlendPathsAgreeForEveryWeight)
{
    std::mt19937 gen(11);
    std::uniform_int_distribution<uint32_t> pixel;
    // Weights run to 256 inclusive, 257 values: 0 must return the first pixel and 256 the second,
    // both unchanged.
    for (int32_t w = 0; w <= 256; ++w) {
        for (int32_t k = 0; k < 200; ++k) {
            const uint32_t a = pixel(gen), b = pixel(gen);
            const uint32_t r = BlendPixelScalar(a, b, w);
            ASSERT_EQ(r, BlendPixelSse(a, b, w)) << w;
            // The transparency byte is blended by the same formula as the colours.
            for (int32_t n = 0; n < 4; ++n)
                ASSERT_EQ(Byte(r, n), (Byte(a, n) * static_cast<uint32_t>(256 - w) +
                                       Byte(b, n) * static_cast<uint32_t>(w)) >>
                                          8);
        }
    }
    EXPECT_EQ(BlendPixelScalar(0x12345678u, 0xFFFFFFFFu, 256), 0xFFFFFFFFu);
    EXPECT_EQ(BlendPixelSse(0x12345678u, 0xFFFFFFFFu, 0), 0x12345678u);
}

TEST(Img32FracTest, DrawScaledToCopiesTheFootprintLessItsLastRowAndColumn)
{
    for (const TStorage st : kAllStorages) {
        for (const bool sse : {false, true}) {
            TImg32 source(false);
            source.SetSize(10, 10);
            FillNumbered(source);
            TSurface target(st, 14, 12);
            target.Surface.Fill(0x00ABCDEF);
            // Centre (5, 5) at scale 1 puts the 10 x 10 source on columns and rows 0 to 9. The
            // last of each is left out, so 9 x 9 pixels change and the rest keep the fill colour.
            source.DrawScaledTo(target.Surface, 5, 5, 1.0f, 1.0f, sse);
            for (int32_t y = 0; y < 12; ++y) {
                for (int32_t x = 0; x < 14; ++x) {
                    const uint32_t want = x <= 8 && y <= 8 ? Numbered(x, y) : 0x00ABCDEFu;
                    ASSERT_EQ(target.Surface.GetPixel(x, y), want)
                        << NameOf(st) << " " << x << " " << y << " " << sse;
                }
            }
        }
    }
    // Twice the size: 20 x 20 footprint centred on (10, 10), 19 x 19 drawn;
    // target pixel 1 samples source column 0.5.
    TImg32 source(false), target(false);
    source.SetSize(10, 10);
    FillNumbered(source);
    target.SetSize(30, 30);
    target.Fill(0x00ABCDEF);
    source.DrawScaledTo(target, 10, 10, 1.0f, 2.0f, true);
    int32_t changed = 0;
    // Counts the pixels that no longer have the fill colour; 19 * 19 = 361 are expected.
    for (const uint32_t p : Dump(target))
        changed += p != 0x00ABCDEFu;
    EXPECT_EQ(changed, 19 * 19);
    // The third argument is true: scaled drawing repeats the edge pixel instead of blending with
    // zero.
    EXPECT_EQ(target.GetPixel(1, 0), source.SampleBilinear(0.5f, 0.0f, true, true));
    EXPECT_EQ(target.GetPixel(19, 19), 0x00ABCDEFu);
}

TEST(Img32FracTest, OpacityAndTransparencyWeighTheSource)
{
    struct TCase
    {
        uint32_t source;
        float opacity;
        uint32_t want;
    };
    // Target 0x00404040; weight ((255 - TT) * round(opacity * 256)) shr 8.
    const TCase cases[] = {
        {0xFFC8C8C8u, 1.0f, 0x00404040u},                                     // fully transparent: weight 0
        {0x00C8C8C8u, 0.5f, BlendPixelScalar(0x00404040u, 0x00C8C8C8u, 127)}, // weight 127
        {0x00C8C8C8u, 1.0f, 0x00C8C8C8u}, // opaque at full opacity: copied
        {0x80C8C8C8u, 1.0f, BlendPixelScalar(0x00404040u, 0x80C8C8C8u, 127)},
    };
    for (const TCase& c : cases) {
        for (const bool sse : {false, true}) {
            TImg32 source(false), target(false);
            source.SetSize(2, 2);
            source.Fill(c.source);
            target.SetSize(3, 3);
            target.Fill(0x00404040u);
            // A 2 x 2 source draws only its first pixel.
            source.DrawCenteredTo(target, 1, 1, c.opacity, sse);
            EXPECT_EQ(target.GetPixel(0, 0), c.want) << std::hex << c.source;
            EXPECT_EQ(target.GetPixel(1, 0), 0x00404040u);
            EXPECT_EQ(target.GetPixel(0, 1), 0x00404040u);
        }
    }
    // Fixes the helper's own result by hand: (64 * 129 + 200 * 127) >> 8 = 131, or 0x83.
    EXPECT_EQ(BlendPixelScalar(0x00404040u, 0x00C8C8C8u, 127), 0x00838383u);
}

TEST(Img32FracTest, BlendRowCoverageByKeep)
{
    const uint32_t source[4] = {0x00FF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u};
    // Keep is the share of the target that stays. The expected source weights follow 255 - (keep
    // >> 8): 0, 0, 127 and 255. Even at keep 0 the weight is 255, so the last pixel becomes
    // 0x00FE0000 and not the exact source.
    const uint16_t keep[4] = {65535, 65280, 32768, 0};
    for (const bool sse : {false, true}) {
        uint32_t target[4] = {0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu};
        BlendRowCoverage(4, target, source, keep, sse);
        EXPECT_EQ(target[0], 0x000000FFu);
        EXPECT_EQ(target[1], 0x000000FFu);
        EXPECT_EQ(target[2], BlendPixelScalar(0x000000FFu, 0x00FF0000u, 127));
        EXPECT_EQ(target[3], BlendPixelScalar(0x000000FFu, 0x00FF0000u, 255));
    }
}

// The transforms sample exactly where their formulas say, on both paths and
// on every storage (the SSE path computes four positions at a time).
TEST(Img32FracTest, TransformsSampleAtTheirMappedPositions)
{
    TImg32 source(false);
    source.SetSize(23, 17);
    FillRandom(source, 3);
    for (const TStorage st : kAllStorages) {
        for (const bool sse : {false, true}) {
            // The width 19 is not a multiple of 4, so each row ends with three pixels outside the
            // groups of four.
            TSurface target(st, 19, 13);
            const float angle = 0.4f, scale = 1.3f;
            source.RotateScaleTo(target.Surface, angle, scale, sse);
            // The comparison is exact, so sine, cosine and the positions are computed in single
            // precision here.
            const float s = std::sin(angle), c = std::cos(angle);
            for (int32_t i = 0; i < 13; ++i) {
                for (int32_t j = 0; j < 19; ++j) {
                    // Offsets are taken from the target's centre (9, 6) and added to the source's
                    // centre (11, 8), each (side - 1) / 2. A scale of 1.3 steps 1.3 source pixels
                    // per target pixel, so the picture appears smaller.
                    const float u = (static_cast<float>(j) - 9.0f) * scale,
                                v = (static_cast<float>(i) - 6.0f) * scale;
                    const float x = c * u + s * v + 11.0f, y = -s * u + c * v + 8.0f;
                    ASSERT_EQ(target.Surface.GetPixel(j, i), source.SampleBilinear(x, y, true, sse))
                        << NameOf(st) << " " << j << " " << i;
                }
            }
            const float a = 0.9f, b = -0.35f, cc = 0.3f, d = 1.1f, e = 4.25f, f = -2.5f;
            // Here the origin is pixel (0, 0), not the centre, and positions outside the source
            // read as zero, whereas RotateScaleTo repeats the edge.
            source.AffineTo(target.Surface, a, b, cc, d, e, f, sse);
            for (int32_t i = 0; i < 13; ++i) {
                for (int32_t j = 0; j < 19; ++j) {
                    const float fj = static_cast<float>(j), fi = static_cast<float>(i);
                    ASSERT_EQ(target.Surface.GetPixel(j, i),
                              source.SampleBilinear(a * fj + b * fi + e, cc * fj + d * fi + f, false, sse))
                        << NameOf(st) << " " << j << " " << i;
                }
            }
        }
    }
}

TEST(Img32FracTest, TransformsOfWholePixels)
{
    TImg32 source(true);
    source.SetSize(9, 9);
    FillNumbered(source);
    for (const bool sse : {false, true}) {
        TImg32 target(false);
        target.SetSize(9, 9);
        // A quarter turn about the centre: (j, i) reads (i, 8 - j), up to the
        // single-precision cosine (not quite 0), which may move a sample by
        // one 256th.
        source.RotateScaleTo(target, std::numbers::pi_v<float> / 2, 1.0f, sse);
        for (int32_t i = 0; i < 9; ++i) {
            for (int32_t j = 0; j < 9; ++j) {
                for (int32_t k = 0; k < 4; ++k) {
                    ASSERT_LE(std::abs(static_cast<int32_t>(Byte(target.GetPixel(j, i), k)) -
                                       static_cast<int32_t>(Byte(Numbered(i, 8 - j), k))),
                              1)
                        << j << " " << i;
                }
            }
        }
        // Without a turn the sine is 0 and the cosine 1, so the copy must be exact, with no
        // tolerance.
        source.RotateScaleTo(target, 0, 1.0f, sse);
        EXPECT_EQ(Dump(target), Dump(source));
        source.AffineTo(target, 1, 0, 0, 1, 0, 0, sse);
        EXPECT_EQ(Dump(target), Dump(source));
        // Far outside, or not a number: 0 everywhere.
        source.AffineTo(target, 1, 0, 0, 1, -100, 0, sse);
        EXPECT_EQ(Dump(target), std::vector<uint32_t>(81, 0u));
        source.AffineTo(target, 1, 0, 0, 1, std::numeric_limits<float>::quiet_NaN(), 0, sse);
        EXPECT_EQ(Dump(target), std::vector<uint32_t>(81, 0u));
        // Column 0 still maps to x = 0 and keeps its pixels; column 1 maps to 1e30, far beyond any
        // integer column, and must read as 0.
        source.AffineTo(target, 1e30f, 0, 0, 1, 0, 0, sse);
        EXPECT_EQ(target.GetPixel(0, 3), Numbered(0, 3));
        EXPECT_EQ(target.GetPixel(1, 3), 0u);
    }
    EXPECT_EQ(source.SampleBilinear(std::numeric_limits<float>::quiet_NaN(), 2.0f, false, true), 0u);
}

// The shifted contents as a second surface would give them.
std::vector<uint32_t> ShiftedCopy(const TImg32& s, double dx, double dy, bool sse)
{
    // Sampling needs a separate copy, because an in-place shift overwrites pixels that later
    // positions still read.
    TImg32 copy(false);
    copy.SetSize(s.Width, s.Height);
    copy.CopyFrom(s, false);
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < s.Height; ++i)
        for (int32_t j = 0; j < s.Width; ++j)
            out.push_back(
                copy.SampleBilinear(static_cast<float>(j - dx), static_cast<float>(i - dy), false, sse));
    return out;
}

// Positions off the surface go to GetPixel as they are, so its answer there has to match the 0
// that ShiftInt leaves in uncovered pixels.
std::vector<uint32_t> WholeShiftedCopy(const TImg32& s, int32_t dx, int32_t dy)
{
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < s.Height; ++i)
        for (int32_t j = 0; j < s.Width; ++j)
            out.push_back(s.GetPixel(j - dx, i - dy));
    return out;
}

TEST(Img32FracTest, ShiftsInPlaceEqualShiftedCopies)
{
    // Every combination of signs appears, since an in-place shift has to read each pixel before
    // overwriting it, whichever way the contents move. In {0.1, 0.6} just one part is near a whole
    // pixel, so it must still be sampled.
    const std::pair<double, double> fractional[] = {{0.5, 0.5},   {-0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5},
                                                    {0.5, 0},     {0, 0.4},    {-0.3, 0},   {1.4, -2.6},
                                                    {-3.7, 1.55}, {0.1, 0.6}};
    // A shift of 9 on a surface 7 wide moves everything out.
    const std::pair<int32_t, int32_t> whole[] = {{2, 1}, {-2, 1}, {2, -1}, {-2, -1}, {3, 0}, {0, -4}, {9, 0}};
    for (const TStorage st : kAllStorages) {
        for (const bool sse : {false, true}) {
            for (const auto& [dx, dy] : fractional) {
                TSurface t(st, 7, 5);
                FillRandom(t.Surface, 7);
                const std::vector<uint32_t> want = ShiftedCopy(t.Surface, dx, dy, sse);
                t.Surface.ShiftSubPixel(dx, dy, sse);
                ASSERT_EQ(Dump(t.Surface), want) << NameOf(st) << " " << dx << " " << dy << " " << sse;
            }
        }
        for (const auto& [dx, dy] : whole) {
            TSurface t(st, 7, 5);
            FillRandom(t.Surface, 8);
            const std::vector<uint32_t> want = WholeShiftedCopy(t.Surface, dx, dy);
            t.Surface.ShiftInt(dx, dy);
            ASSERT_EQ(Dump(t.Surface), want) << NameOf(st) << " " << dx << " " << dy;
        }
    }
}

TEST(Img32FracTest, ShiftsNearWholePixels)
{
    TImg32 s(false), expected(false);
    s.SetSize(8, 6);
    expected.SetSize(8, 6);
    FillNumbered(s);
    FillNumbered(expected);
    // Below 0.15 in both directions nothing moves.
    s.ShiftSubPixel(0.1, -0.12, true);
    EXPECT_EQ(Dump(s), Dump(expected));
    // Both fractions within 0.15 of a whole pixel: a whole-pixel shift.
    s.ShiftSubPixel(2.9, 1.05, true);
    expected.ShiftInt(3, 1);
    EXPECT_EQ(Dump(s), Dump(expected));
    // ShiftInt (3, 0): the three columns nearest x = 0 become 0.
    FillNumbered(s);
    s.ShiftInt(3, 0);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(s.GetPixel(x, y), x < 3 ? 0u : Numbered(x - 3, y)) << x << " " << y;
    }
    // Far, or not a number: everything leaves the surface.
    for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{
             {5e9, 0.5}, {0.5, -1e300}, {std::nan(""), 0}, {2147483647.0, 0}}) {
        FillNumbered(s);
        s.ShiftSubPixel(dx, dy, false);
        EXPECT_EQ(Dump(s), std::vector<uint32_t>(48, 0u)) << dx << " " << dy;
    }
    FillNumbered(s);
    // The smallest 32-bit integer has no positive counterpart, so negating it would overflow; the
    // shift must still just clear the surface.
    s.ShiftInt(std::numeric_limits<int32_t>::min(), 0);
    EXPECT_EQ(Dump(s), std::vector<uint32_t>(48, 0u));
}

} // namespace img32_frac_test
} // namespace ov
