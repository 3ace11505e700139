/*
 * Computes the value of a plane at a fractional position by Gauss, cubic spline, averaged bilinear
 * or Lanczos weighting. The Gauss and Lanczos samplers centre their window with
 * WindowCentreOnAxis, read through GetPixelMirrored and divide by the sum of their weights.
 * Lanczos weights come from a table that LanczosFillTable must have filled for the same order
 * beforehand. The samplers only read the plane and keep nothing between calls.
 */
#include "imaging/ResizeSamplers.h"

#include "base/NumericHelpers.h"
#include "base/image/PlaneSampling.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// Kernel arguments below this are the centre.
constexpr double kLanczosCentre = 1e-6;
// Table entries are in these units of the kernel.
constexpr double kLanczosUnit = 10000.0;
constexpr float kLanczosUnitF = 0.0001f;
// The Gauss 5 x 5 sampler weighs exp(-kGaussFalloff d^2).
constexpr float kGaussFalloff = 1.5f;

} // namespace

TWindowCentre WindowCentreOnAxis(float v, int32_t side)
{
    // V = 10.3 gives P = 10.8, C = 10 and F = 0.3. The limit holds the window of a position far
    // outside at the border.
    const float p = ClampSingle(v + 0.5f, 0.0f, static_cast<float>(side));
    const int32_t c = RoundClamped(p - 0.5f);
    return {c, p - static_cast<float>(c) - 0.5f};
}

int32_t LanczosReach(int32_t a, float& scale)
{
    // A = 3 at scale 2.5 gives 8: the stretched kernel ends at 7.5, so no pixel with weight is
    // missed. Scale is a reference because the caller divides its offsets by the value left here.
    if (scale > 1.0f) return RoundClamped(static_cast<float>(a) * scale + 0.5f);
    scale = 1.0f;
    return a;
}

double LanczosKernel(int32_t a, double x)
{
    // The formula is 0 / 0 at the centre, where its limit is 1.
    if (std::fabs(x) < kLanczosCentre) return 1.0;
    if (std::fabs(x) > a) return 0.0;
    const double px = std::numbers::pi * x;
    return a * std::sin(px) * std::sin(px / a) / (px * px);
}

void LanczosFillTable(int16_t* table, int32_t a)
{
    // For A = 3, entry 3000 is X = 1.5 and holds -1351. Orders below 6 leave zeros past X = A.
    for (int32_t i = 0; i < kLanczosTableSize; ++i)
        table[i] = static_cast<int16_t>(
            RoundClamped(LanczosKernel(a, static_cast<double>(i) / kLanczosSteps) * kLanczosUnit));
}

float LanczosLookup(const int16_t* table, float x)
{
    const float limited = ClampSingle(x, -static_cast<float>(kLanczosMaxOrder), kLanczosMaxOrder);
    const int32_t index = RoundClamped(std::fabs(limited) * static_cast<float>(kLanczosSteps));
    return static_cast<float>(table[index]) * kLanczosUnitF;
}

float TBWImage::GaussSample5x5(float x, float y) const
{
    const TWindowCentre wx = WindowCentreOnAxis(x, Width);
    const TWindowCentre wy = WindowCentreOnAxis(y, Height);
    float sum = 0.0f;
    float total = 0.0f;
    for (int32_t i = -2; i <= 2; ++i) {
        const float dy = wy.F - static_cast<float>(i);
        for (int32_t j = -2; j <= 2; ++j) {
            const float dx = wx.F - static_cast<float>(j);
            const float weight = std::exp(-kGaussFalloff * (dx * dx + dy * dy));
            sum += weight * GetPixelMirrored(wx.C + j, wy.C + i);
            total += weight;
        }
    }
    // The weights change with the fractions F, so only the division keeps a flat area at its
    // value.
    return sum / total;
}

float TBWImage::BicubicSample(float x, float y) const
{
    // X = 10.7 gives CX = 10 and TX = 0.7. At a whole X the tie may round either way: TX is then 0
    // or 1, and the spline returns the same pixel.
    const int32_t cx = RoundClamped(x - 0.5f);
    const int32_t cy = RoundClamped(y - 0.5f);
    const float tx = x - static_cast<float>(cx);
    const float ty = y - static_cast<float>(cy);
    float rows[4];
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t r = cy - 1 + i;
        rows[i] = CubicInterpolate(GetPixelClamped(cx - 1, r), GetPixelClamped(cx, r),
                                   GetPixelClamped(cx + 1, r), GetPixelClamped(cx + 2, r), tx);
    }
    return CubicInterpolate(rows[0], rows[1], rows[2], rows[3], ty);
}

float TBWImage::Average9At(float x, float y, float e) const
{
    const auto s = [&](float u, float v) { return BilinearClampedAt(*this, x + u, y + v); };
    const float corners = s(0.0f, 0.0f) + s(-e, -e) + s(e, -e) + s(-e, e) + s(e, e);
    // Corners already includes the centre, hence a fifth; wider spacings add the four edge
    // midpoints to fill the gaps.
    if (e <= 0.5f) return corners * 0.2f;
    return (corners + s(-e, 0.0f) + s(e, 0.0f) + s(0.0f, -e) + s(0.0f, e)) * (1.0f / 9.0f);
}

float TBWImage::Average5x5At(float x, float y, float e) const
{
    float sum = 0.0f;
    for (int32_t i = -2; i <= 2; ++i) {
        const float py = y + static_cast<float>(i) * e;
        for (int32_t j = -2; j <= 2; ++j)
            sum += BilinearClampedAt(*this, x + static_cast<float>(j) * e, py);
    }
    return sum * 0.04f;
}

float TBWImage::LanczosSample(float x, float y, float scale, int32_t a, float clampValue,
                              const int16_t* table) const
{
    const TWindowCentre cx = WindowCentreOnAxis(x, Width);
    const TWindowCentre cy = WindowCentreOnAxis(y, Height);
    const int32_t n = LanczosReach(a, scale);
    float sum = 0.0f;
    float total = 0.0f;
    for (int32_t i = -n; i <= n; ++i) {
        const float wy = LanczosLookup(table, (cy.F - static_cast<float>(i)) / scale);
        for (int32_t j = -n; j <= n; ++j) {
            const float weight = wy * LanczosLookup(table, (cx.F - static_cast<float>(j)) / scale);
            // Capped before weighting, since a very bright pixel under a negative lobe would
            // darken the result around it.
            const float p = std::min(GetPixelMirrored(cx.C + j, cy.C + i), clampValue);
            sum += weight * p;
            total += weight;
        }
    }
    return sum / total;
}

} // namespace ov
