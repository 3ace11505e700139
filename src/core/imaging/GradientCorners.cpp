/*
 * Evens out a plane's background in place by fitting a linear slope or a radial fall-off to levels
 * measured near its corners. CornerWindowLevel reduces each window to one level,
 * PlaneThroughPoints or FitVignetting turns the levels into coefficients, and the row structs
 * scale v + 1 by the ratio of the model at the centre to the model at the pixel. The same plane is
 * measured and then changed, so all its levels must be read before the first row is written. Every
 * draw of sample positions starts from one fixed seed, which makes the results repeatable.
 */
#include "imaging/GradientCorners.h"

#include "base/NumericHelpers.h"
#include "base/Random.h"
#include "base/image/ForEachPlane.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/RowLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kCornerSeed = 110809575;
constexpr int32_t kCornerSamples = 4999;
// Ranks 1500 to 1999 lie below the median: as many as 2999 of the 4999 samples can be brighter
// than the background without entering the band.
constexpr int32_t kCornerBandFirst = 1500;
constexpr int32_t kCornerBandEnd = 2000;
constexpr double kCornerLift = 1.0;
constexpr double kCornerTinyDeterminant = 1e-12;
constexpr double kCornerSmallDeterminant = 1e-9;
// Keeps the ratio of the corrections finite where a model passes 0.
constexpr float kCornerRatioOffset = 5.0f;

// The corner points and windows of a plane.
struct TCornerGeometry
{
    // Members are initialised in this order, and Xr and Yb use Cx and Cy, so those must stay
    // first. A 1000 x 800 plane gives Cx 101, Cy 81, Ww 200, Hh 160, Xr 898 and Yb 718.
    int32_t Cx, Cy, Ww, Hh, Xr, Yb;

    explicit TCornerGeometry(const TBWImage& p)
        : Cx(p.Width / 10 + 1), Cy(p.Height / 10 + 1), Ww(p.Width / 5), Hh(p.Height / 5),
          Xr(p.Width - Cx - 1), Yb(p.Height - Cy - 1)
    {
    }
    TLevelPoint Level(const TBWImage& p, int32_t x, int32_t y) const
    {
        return {static_cast<double>(x), static_cast<double>(y), CornerWindowLevel(p, x, y, Ww, Hh)};
    }
};

// Centre / (|model| + 5) x (v + 1) along a row whose linear model is Ax[x] + By.
struct TCornerRow
{
    float* Row;
    const float* Ax;
    float By;
    float Centre;

    template <class L> void Run(int32_t x) const
    {
        // The absolute value plus 5 keeps the divisor at 5 or more. With Centre 105 and a model of
        // 205 the ratio is 105 / 210 = 0.5, so v = 199 becomes 100.
        const auto model = L::Add(L::Abs(L::Add(L::Load(Ax + x), L::Set(By))), L::Set(kCornerRatioOffset));
        const auto v = L::Add(L::Load(Row + x), L::Set(1.0f));
        L::Store(Row + x, L::Mul(L::Div(L::Set(Centre), model), v));
    }
};

// The ratio Centre / (|Z - K r^3| + 5) along a row, r^2 = Dx2[x] + Dy2.
struct TVignettingFactor
{
    float* Factor;
    const float* Dx2;
    float Dy2;
    float Z;
    float K;
    float Centre;

    template <class L> void Run(int32_t x) const
    {
        // R^3 is formed as r^2 times its root, which needs no power function in the lanes. The
        // ratios are stored apart from the pixels so that one row of them can scale two image
        // rows.
        const auto r2 = L::Add(L::Load(Dx2 + x), L::Set(Dy2));
        const auto r3 = L::Mul(r2, L::Sqrt(r2));
        const auto model =
            L::Add(L::Abs(L::Sub(L::Set(Z), L::Mul(L::Set(K), r3))), L::Set(kCornerRatioOffset));
        L::Store(Factor + x, L::Div(L::Set(Centre), model));
    }
};

// Factor[x] (v + 1) along a row.
struct TScaleRow
{
    float* Row;
    const float* Factor;

    template <class L> void Run(int32_t x) const
    {
        L::Store(Row + x, L::Mul(L::Load(Factor + x), L::Add(L::Load(Row + x), L::Set(1.0f))));
    }
};

void RemoveCornerGradientPlane(TBWImage& p)
{
    const TCornerGeometry g(p);
    const TLevelPoint a = g.Level(p, g.Cx, g.Cy);
    const TLevelPoint b = g.Level(p, g.Xr, g.Cy);
    const TLevelPoint c = g.Level(p, g.Cx, g.Yb);
    const TLevelPoint d = g.Level(p, g.Xr, g.Yb);
    // Four corner levels need not lie in one plane, so each triple leaves out a different corner
    // and the mean of the four planes weighs the corners alike.
    const TPlaneCoefficients planes[4] = {PlaneThroughPoints(a, b, c), PlaneThroughPoints(a, b, d),
                                          PlaneThroughPoints(a, c, d), PlaneThroughPoints(c, b, d)};
    double ma = 0.0;
    double mb = 0.0;
    double mc = 0.0;
    for (const TPlaneCoefficients& q : planes) {
        ma += q.A / 4.0;
        mb += q.B / 4.0;
        mc += q.C / 4.0;
    }
    // The centre's model the way the rows compute theirs, so a flat plane
    // gets a ratio of exactly 1.
    const float centre =
        std::fabs(static_cast<float>(ma * p.Width / 2.0) + static_cast<float>(mb * p.Height / 2.0 + mc)) +
        kCornerRatioOffset;
    // The x part of the model is the same for every row and is worked out once; a row adds only
    // its own constant.
    std::vector<float> ax(static_cast<size_t>(p.Width));
    for (int32_t x = 0; x < p.Width; ++x)
        ax[x] = static_cast<float>(ma * x);
    for (int32_t y = 0; y < p.Height; ++y)
        ForRowLanes(p.Width,
                    TCornerRow{p.PixelPtr(0, y), ax.data(), static_cast<float>(mb * y + mc), centre});
}

void RemoveVignettingPlane(TBWImage& p)
{
    const TCornerGeometry g(p);
    const double mx = p.Width / 2.0;
    const double my = p.Height / 2.0;
    const auto cubed = [&](int32_t x, int32_t y) { return std::pow(HypotFloat(x - mx, y - my), 3.0); };
    const auto level = [&](int32_t x, int32_t y) { return CornerWindowLevel(p, x, y, g.Ww, g.Hh); };
    // The inner windows sit at twice the corner points' distance from the edges: columns 202 and
    // 797 at width 1000.
    const float inner[4] = {level(2 * g.Cx, 2 * g.Cy), level(g.Xr - g.Cx, 2 * g.Cy),
                            level(2 * g.Cx, g.Yb - g.Cy), level(g.Xr - g.Cx, g.Yb - g.Cy)};
    const float outer[4] = {level(g.Cx, g.Cy), level(g.Xr, g.Cy), level(g.Cx, g.Yb), level(g.Xr, g.Yb)};
    // The top-left distances stand for all four corners; the others differ from them by at most
    // one pixel along each axis.
    const TVignettingModel m = FitVignetting(inner, outer, cubed(2 * g.Cx, 2 * g.Cy), cubed(g.Cx, g.Cy));
    if (!m.Valid) return;
    // The model is symmetric about the row H / 2 and the column W / 2: rows y
    // and H - y share their ratios, and within a row the columns x and W - x
    // share theirs (their squared distances are equal in float), so each ratio
    // is computed once.
    const int32_t w = p.Width;
    const int32_t half = w / 2;
    std::vector<float> dx2(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x)
        dx2[x] = static_cast<float>((x - mx) * (x - mx));
    std::vector<float> factor(static_cast<size_t>(w));
    const float centre = std::fabs(static_cast<float>(m.Z)) + kCornerRatioOffset;
    // At height 10, y runs from 0 to 5. Row 0 has no partner, since row 10 is outside, and row 5
    // is its own.
    for (int32_t y = 0; y <= p.Height - y; ++y) {
        ForRowLanes(half + 1,
                    TVignettingFactor{factor.data(), dx2.data(), static_cast<float>((y - my) * (y - my)),
                                      static_cast<float>(m.Z), static_cast<float>(m.K), centre});
        // W - x is at most half here, so its ratio is already computed: at width 10, columns 6 to
        // 9 copy 4 to 1.
        for (int32_t x = half + 1; x < w; ++x)
            factor[x] = factor[w - x];
        ForRowLanes(w, TScaleRow{p.PixelPtr(0, y), factor.data()});
        const int32_t mirror = p.Height - y;
        // Without the first test the middle row of an even height would be corrected twice.
        if (mirror != y && mirror < p.Height) ForRowLanes(w, TScaleRow{p.PixelPtr(0, mirror), factor.data()});
    }
}

} // namespace

float CornerWindowLevel(const TBWImage& plane, int32_t x, int32_t y, int32_t ww, int32_t hh)
{
    std::array<float, kCornerSamples> samples;
    int32_t seed = kCornerSeed;
    for (float& s : samples) {
        // Both draws advance the same seed, so swapping them would move the sample positions. A
        // window 200 wide covers x - 100 to x + 99.
        const int32_t px = x - ww / 2 + RandomLCG(ww, seed);
        const int32_t py = y - hh / 2 + RandomLCG(hh, seed);
        s = plane.GetPixelMirrored(px, py);
    }
    // Only the band's ranks matter: it is selected, then sorted on its own so
    // its sum adds up in the order of the fully sorted samples.
    const auto bandFirst = samples.begin() + kCornerBandFirst;
    const auto bandEnd = samples.begin() + kCornerBandEnd;
    std::nth_element(samples.begin(), bandFirst, samples.end());
    // The first selection has put the 1500 smallest samples ahead of bandFirst, so this one need
    // only search from there on.
    std::nth_element(bandFirst, bandEnd, samples.end());
    std::sort(bandFirst, bandEnd);
    double sum = 0.0;
    for (int32_t i = kCornerBandFirst; i < kCornerBandEnd; ++i)
        sum += samples[i];
    return static_cast<float>(sum / (kCornerBandEnd - kCornerBandFirst));
}

TPlaneCoefficients PlaneThroughPoints(const TLevelPoint& p1, const TLevelPoint& p2, const TLevelPoint& p3)
{
    // Cramer's rule: each coefficient is the determinant with its own column replaced by the
    // levels, over this one. The points (0, 0, 1), (1, 0, 3) and (0, 1, 4) give det 1, A = 2, B =
    // 3 and C = 1. For whole pixel positions det is a whole number, so of the small values only 0
    // can occur.
    double det = p1.X * (p2.Y - p3.Y) - p1.Y * (p2.X - p3.X) + (p2.X * p3.Y - p3.X * p2.Y);
    double lift = 0.0;
    if (std::fabs(det) < kCornerTinyDeterminant) {
        lift = kCornerLift;
        // Lifting the levels leaves the determinant of the positions as it was.
        det = 1.0;
    } else if (std::fabs(det) < kCornerSmallDeterminant) {
        det = kCornerSmallDeterminant;
    }
    const double z1 = p1.Z + lift;
    const double z2 = p2.Z + lift;
    const double z3 = p3.Z + lift;
    const double detA = z1 * (p2.Y - p3.Y) - p1.Y * (z2 - z3) + (z2 * p3.Y - z3 * p2.Y);
    const double detB = p1.X * (z2 - z3) - z1 * (p2.X - p3.X) + (p2.X * z3 - p3.X * z2);
    const double detC =
        p1.X * (p2.Y * z3 - p3.Y * z2) - p1.Y * (p2.X * z3 - p3.X * z2) + z1 * (p2.X * p3.Y - p3.X * p2.Y);
    return {detA / det, detB / det, detC / det - lift};
}

TVignettingModel FitVignetting(const float (&inner)[4], const float (&outer)[4], double rhoInner,
                               double rhoOuter)
{
    const double span = rhoOuter - rhoInner;
    if (span == 0.0) return {0.0, 0.0, false};
    std::array<std::pair<double, double>, 4> corners;
    for (int32_t i = 0; i < 4; ++i) {
        // Solves inner = Z - K rhoInner and outer = Z - K rhoOuter. Levels 100 and 80 at cubed
        // distances 10 and 20 give K = 2 and Z = (2000 - 800) / 10 = 120.
        const double k = (inner[i] - static_cast<double>(outer[i])) / span;
        const double z = (inner[i] * rhoOuter - outer[i] * rhoInner) / span;
        corners[i] = {k, z};
    }
    // Sorting the pairs by slope keeps each constant with its own slope. The lowest and highest
    // slopes are then left out, so a single corner with an odd level cannot pull the model far.
    std::sort(corners.begin(), corners.end(),
              [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
                  return a.first < b.first;
              });
    return {(corners[1].second + corners[2].second) / 2.0, (corners[1].first + corners[2].first) / 2.0, true};
}

void RemoveCornerGradient(TAImage& image)
{
    ForEachPlane(image, RemoveCornerGradientPlane);
}

void RemoveVignetting(TAImage& image)
{
    ForEachPlane(image, RemoveVignettingPlane);
}

void RemoveGradientAuto(TAImage& image)
{
    // The order matters: the vignetting levels are measured on the plane already freed of its
    // slope. Each step adds 1, so a flat plane of 100 ends at 102 when both apply.
    RemoveCornerGradient(image);
    RemoveVignetting(image);
}

} // namespace ov
