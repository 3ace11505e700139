// The AVX2 row loops of the atlas's texture-mapped triangles: every pixel
// they write must be the one the textures' own bilinear samplers give at the
// span's fixed-point position, pixels holding the layer's mark are left, and
// nothing past the pixels they report is touched.

#include "atlas/MappedRows.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace ov {
namespace mapped_rows_test {

constexpr uint32_t kMark = 0x02000000;
constexpr int32_t kRowLength = 80;
constexpr double kFixedOne = 32768.0;

struct TSpanCase
{
    // Texture positions of the span's ends, in pixels.
    double U0, V0, U1, V1;
    int32_t Left, Right;
};

// Ends inside the texture (1 .. side - 3), so that every 2 x 2 block along
// the span lies inside; turned, scaled up and down, on pixel centres, ties
// and half-way weights, every span length about the lanes.
std::vector<TSpanCase> SpanCases(int32_t w, int32_t h)
{
    uint32_t seed = 4242;
    const auto unit = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    const double right = w - 3.0, top = h - 3.0;
    std::vector<TSpanCase> cases = {
        {1.0, 1.0, right, top, 0, 79}, {right, top, 1.0, 1.0, 3, 76},
        {2.5, 7.5, 60.5, 7.5, 5, 63},  {10.0 + 1.0 / 512, 3.0 + 3.0 / 512, 11.0, 4.0, 0, 30},
        {1.0, top, right, 1.0, 0, 7},  {5.0, 5.0, 5.0, 5.0, 9, 9}};
    for (int32_t length = 1; length <= 40; ++length) {
        const int32_t left = static_cast<int32_t>(unit() * (kRowLength - length));
        cases.push_back({1.0 + unit() * (right - 1.0), 1.0 + unit() * (top - 1.0),
                         1.0 + unit() * (right - 1.0), 1.0 + unit() * (top - 1.0), left, left + length - 1});
    }
    return cases;
}

mapped_rows::TSpanSteps Steps(const TSpanCase& c)
{
    const int32_t n = std::max(c.Right - c.Left, 1);
    const auto fixed = [](double p) { return std::llrint(p * kFixedOne); };
    return {fixed(c.U0), fixed(c.V0), (fixed(c.U1) - fixed(c.U0)) / n, (fixed(c.V1) - fixed(c.V0)) / n,
            fixed(0.7),  fixed(1.3)};
}

// A row of pixels, some already holding the layer's mark or another's.
std::vector<uint32_t> StartRow()
{
    std::vector<uint32_t> row(kRowLength);
    for (int32_t x = 0; x < kRowLength; ++x) {
        const uint32_t mark = x % 7 == 3 ? kMark : x % 5 == 1 ? 0x01000000u : 0u;
        row[static_cast<size_t>(x)] = mark | static_cast<uint32_t>(x * 40503 + 17);
    }
    return row;
}

// Checks Row against Before: the first Done pixels of the span hold
// Expected(x, u, v) unless they held the mark, every other pixel is as it
// was.
template <class Expected>
void CheckRow(const std::vector<uint32_t>& before, const std::vector<uint32_t>& row, const TSpanCase& c,
              const mapped_rows::TSpanSteps& s, int32_t done, Expected expected)
{
    for (int32_t x = 0; x < kRowLength; ++x) {
        const uint32_t old = before[static_cast<size_t>(x)], now = row[static_cast<size_t>(x)];
        if (x < c.Left || x >= c.Left + done || (old & 0xFF000000) == kMark) {
            ASSERT_EQ(now, old) << "pixel " << x << " of span " << c.Left << ".." << c.Right;
            continue;
        }
        const int64_t k = x - c.Left;
        const auto position = [](int64_t f) {
            return static_cast<float>(static_cast<double>(f) / kFixedOne);
        };
        ASSERT_EQ(now, expected(old, position(s.U + k * s.DU), position(s.V + k * s.DV)))
            << "pixel " << x << " of span " << c.Left << ".." << c.Right;
    }
}

TEST(MappedRowsAvx2, GreyRowsWriteWhatTheSamplerGives)
{
    if (!platform::CPUHasAVX2()) GTEST_SKIP() << "no AVX2";
    TImg8 texture;
    texture.SetSize(97, 61);
    uint32_t seed = 99;
    for (int32_t i = 0; i < texture.Count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Some dark pixels, so that the threshold is crossed.
        texture.Pixels[i] = static_cast<uint8_t>(i % 11 == 0 ? seed >> 29 : seed >> 24);
    }
    struct TTint
    {
        uint32_t Red, Green, Blue;
    };
    for (const TTint tint : {TTint{105, 105, 150}, TTint{256, 256, 256}, TTint{0x7F, 0x3F, 0xC1}})
        for (const TSpanCase& c : SpanCases(texture.Width, texture.Height)) {
            const mapped_rows::TSpanSteps s = Steps(c);
            const std::vector<uint32_t> before = StartRow();
            std::vector<uint32_t> row = before;
            const int32_t done =
                mapped_rows::GreyRowAvx2(texture.Pixels, texture.Width, texture.Height, s, row.data(), c.Left,
                                         c.Right, tint.Red, tint.Green, tint.Blue, kMark);
            ASSERT_EQ(done, (c.Right - c.Left + 1) / 8 * 8);
            CheckRow(before, row, c, s, done, [&](uint32_t old, float u, float v) {
                const uint32_t g = texture.SampleBilinear(u, v);
                if (g <= 4) return old;
                return kMark | (tint.Red * g >> 8) << 16 | (tint.Green * g >> 8) << 8 | tint.Blue * g >> 8;
            });
        }
}

TEST(MappedRowsAvx2, ColourRowsWriteWhatTheSamplerGives)
{
    if (!platform::CPUHasAVX2()) GTEST_SKIP() << "no AVX2";
    TImg32 texture(false);
    texture.SetSize(97, 61);
    uint32_t seed = 7;
    for (int32_t y = 0; y < texture.Height; ++y)
        for (int32_t x = 0; x < texture.Width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            texture.SetPixel(x, y, seed);
        }
    for (const uint32_t scale : {256u, 200u, 1u, 0u})
        for (const TSpanCase& c : SpanCases(texture.Width, texture.Height)) {
            const mapped_rows::TSpanSteps s = Steps(c);
            const std::vector<uint32_t> before = StartRow();
            std::vector<uint32_t> row = before;
            const int32_t done = mapped_rows::ColourRowAvx2(texture.Pixels, texture.Width, texture.Height, s,
                                                            row.data(), c.Left, c.Right, scale, kMark);
            ASSERT_EQ(done, (c.Right - c.Left + 1) / 4 * 4);
            CheckRow(before, row, c, s, done, [&](uint32_t, float u, float v) {
                const uint32_t p = texture.SampleBilinear(u, v, true, true);
                return kMark | ((p >> 16 & 255) * scale >> 8) << 16 | ((p >> 8 & 255) * scale >> 8) << 8 |
                       (p & 255) * scale >> 8;
            });
        }
}

} // namespace mapped_rows_test
} // namespace ov
