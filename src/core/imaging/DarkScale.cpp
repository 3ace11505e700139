/*
 * Estimates how strongly a dark frame must be scaled to match a light frame, and can subtract it
 * with that factor. The dark frame picks one hot pixel per grid cell, and the light frame is
 * measured at the same position, so both heights describe the same pixel. Taking the median of the
 * ratios keeps a few cells spoilt by stars or noise from deciding the result.
 */
#include "imaging/DarkScale.h"

#include "base/ArrayMedians.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kMinSide = 20;
constexpr int32_t kCellsAcross = 30;
constexpr int32_t kMinCell = 3;
constexpr int32_t kMaxRatios = 900;

// The pixel less the mean of its eight neighbours (GetPixel).
float AboveNeighbours(const TBWImage& p, int32_t x, int32_t y)
{
    // Subtracting the surroundings removes the local background, so a hot pixel counts by its
    // height and not by its total value.
    float sum = 0.0f;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) sum += p.GetPixel(x + dx, y + dy);
        }
    }
    return p.GetPixel(x, y) - sum / 8.0f;
}

} // namespace

double AutoDarkScale(const TBWImage& light, const TBWImage& dark)
{
    if (!light.SameSize(dark) || light.Width < kMinSide || light.Height < kMinSide) return 1.0;
    const int32_t cw = std::clamp(light.Width / kCellsAcross, kMinCell, 9999);
    const int32_t ch = std::clamp(light.Height / kCellsAcross, kMinCell, 9999);
    std::array<float, kMaxRatios> ratios;
    int32_t n = 0;
    // Starting one cell in and stopping two cells short of the far side keeps the neighbour reads
    // inside the plane. A side of 20 has cells of 3 and starts at 3, 6, 9 and 12, so the furthest
    // neighbour is at 15.
    int32_t y0 = ch;
    do {
        int32_t x0 = cw;
        do {
            int32_t bx = x0;
            int32_t by = y0;
            float brightest = 0.0f;
            for (int32_t y = y0; y < y0 + ch; ++y) {
                for (int32_t x = x0; x < x0 + cw; ++x) {
                    const float v = dark.GetPixel(x, y);
                    if (v > brightest) {
                        brightest = v;
                        bx = x;
                        by = y;
                    }
                }
            }
            // The lower limit keeps the divisor positive when the chosen pixel does not stand out;
            // a light height of 50 then gives 50000, which the range test drops.
            const float e = std::clamp(AboveNeighbours(dark, bx, by), 0.001f, 1e12f);
            const float q = AboveNeighbours(light, bx, by) / e;
            if (q > 0.01 && q < 100.0) {
                // The grid can yield more ratios than the array holds: a side of 119 has cells of
                // 3 and 37 starts, so a square has 1369 cells. Once the array is full, a further
                // ratio replaces the last element.
                if (n < kMaxRatios)
                    ratios[n++] = q;
                else
                    ratios[kMaxRatios - 1] = q;
            }
            x0 += cw;
        } while (x0 < light.Width - 2 * cw);
        y0 += ch;
    } while (y0 < light.Height - 2 * ch);
    if (n == 0) return 1.0;
    const double median = QuickSelectMedian(ratios.data(), n);
    return static_cast<double>(RoundClamped(median * 1e4)) * 1e-4;
}

void AutoDarkSubtract(TAImage& light, const TAImage& dark, bool subtract, double& scale)
{
    scale = AutoDarkScale(*light.Main, *dark.Main);
    if (subtract) light.MixImage(dark, 1.0, -scale);
}

} // namespace ov
