#include "atlas/MappedTriangles.h"

#include "base/Rounding.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr double kMinRowGap = 0.0105;
constexpr double kMaxTextureStep = 500.0;
constexpr double kMaxTextureOffset = 500000.0;
// Texture positions are stepped along a row with 15 fraction bits.
constexpr double kFixedOne = 32768.0;
constexpr double kFixedInverse = 1.0 / kFixedOne;
constexpr uint32_t kMarkMask = 0xFF000000;

struct TRoundedVertex
{
    int64_t X;
    int64_t Y;
};

double EdgeSlope(const TRoundedVertex& a, const TRoundedVertex& b)
{
    if (a.Y == b.Y) return 0.0;
    return static_cast<double>(b.X - a.X) / static_cast<double>(b.Y - a.Y);
}

// Walks the triangle's rows between FirstRow and LastRow and hands each
// row's span, clipped to 0..Width - 1, to Span(y, left, right). The vertices
// are rounded to whole pixels; the long edge (top to bottom) and the short
// edges (top to middle, then middle to bottom) bound each row. Only rows and
// columns on the surface are visited, so a vertex far off the chart costs
// nothing.
template <class SpanFn>
void WalkTriangle(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, int32_t firstRow,
                  int32_t lastRow, int32_t width, SpanFn&& span)
{
    TRoundedVertex p[3] = {{RoundClamped(v0.X), RoundClamped(v0.Y)},
                           {RoundClamped(v1.X), RoundClamped(v1.Y)},
                           {RoundClamped(v2.X), RoundClamped(v2.Y)}};
    std::stable_sort(p, p + 3, [](const TRoundedVertex& a, const TRoundedVertex& b) { return a.Y < b.Y; });
    const TRoundedVertex& top = p[0];
    const TRoundedVertex& middle = p[1];
    const TRoundedVertex& bottom = p[2];
    const double longSlope = EdgeSlope(top, bottom);
    const double upperSlope = EdgeSlope(top, middle);
    const double lowerSlope = EdgeSlope(middle, bottom);
    const int64_t first = std::max<int64_t>(top.Y, firstRow);
    const int64_t last = std::min<int64_t>(bottom.Y, lastRow);
    for (int64_t y = first; y <= last; ++y) {
        const double xa = static_cast<double>(top.X) + static_cast<double>(y - top.Y) * longSlope;
        double xb;
        if (y <= middle.Y && top.Y != middle.Y)
            xb = static_cast<double>(top.X) + static_cast<double>(y - top.Y) * upperSlope;
        else
            xb = static_cast<double>(middle.X) + static_cast<double>(y - middle.Y) * lowerSlope;
        const int32_t a = RoundClamped(xa), b = RoundClamped(xb);
        const int32_t left = std::max(std::min(a, b), 0);
        const int32_t right = std::min(std::max(a, b), width - 1);
        if (left <= right) span(static_cast<int32_t>(y), left, right);
    }
}

// The texture position of the row's first pixel and its step, fixed point.
struct TFixedRow
{
    int64_t U, V, DU, DV;
};

TFixedRow FixedRowStart(const TTextureMap& map, int32_t x, int32_t y)
{
    return {std::llrint((map.Dudx * x + map.Dudy * y + map.U0) * kFixedOne),
            std::llrint((map.Dvdx * x + map.Dvdy * y + map.V0) * kFixedOne),
            std::llrint(map.Dudx * kFixedOne), std::llrint(map.Dvdx * kFixedOne)};
}

float FixedToFloat(int64_t f)
{
    return static_cast<float>(static_cast<double>(f) * kFixedInverse);
}

} // namespace

bool TriangleOutside(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, int32_t w, int32_t h)
{
    return (v0.X < 0 && v1.X < 0 && v2.X < 0) || (v0.Y < 0 && v1.Y < 0 && v2.Y < 0) ||
           (v0.X > w && v1.X > w && v2.X > w) || (v0.Y > h && v1.Y > h && v2.Y > h);
}

bool SetupTextureMap(const TMapVertex& v0, const TMapVertex& v1, TMapVertex v2, TTextureMap& map)
{
    if (std::fabs(v2.Y - v1.Y) < kMinRowGap) v2.Y = v2.Y >= v1.Y ? v1.Y + kMinRowGap : v1.Y - kMinRowGap;
    const double x1 = v0.X, y1 = v0.Y, x2 = v1.X, y2 = v1.Y, x3 = v2.X, y3 = v2.Y;
    const double d = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    if (!(std::fabs(d) >= 1e-12)) return false;
    const auto solve = [&](double t1, double t2, double t3, double& dx, double& dy, double& c) {
        dx = (t1 * (y2 - y3) + t2 * (y3 - y1) + t3 * (y1 - y2)) / d;
        dy = (x1 * (t2 - t3) + x2 * (t3 - t1) + x3 * (t1 - t2)) / d;
        c = (x1 * (y2 * t3 - y3 * t2) + x2 * (y3 * t1 - y1 * t3) + x3 * (y1 * t2 - y2 * t1)) / d;
    };
    solve(v0.U, v1.U, v2.U, map.Dudx, map.Dudy, map.U0);
    solve(v0.V, v1.V, v2.V, map.Dvdx, map.Dvdy, map.V0);
    // Written so that a result that is not a number fails too.
    const auto small = [](double value, double limit) { return std::fabs(value) <= limit; };
    return small(map.Dudx, kMaxTextureStep) && small(map.Dudy, kMaxTextureStep) &&
           small(map.Dvdx, kMaxTextureStep) && small(map.Dvdy, kMaxTextureStep) &&
           small(map.U0, kMaxTextureOffset) && small(map.V0, kMaxTextureOffset);
}

void FillTriangleGrey(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, const TImg8& texture,
                      TImg32& surface, double intensity, uint32_t tint, uint32_t mark)
{
    if (!surface.HasPixels() || TriangleOutside(v0, v1, v2, surface.Width, surface.Height)) return;
    const int32_t d = RoundClamped(intensity * 60.0);
    if (d <= 1) return;
    const uint32_t blueWeight = static_cast<uint32_t>(std::min(d, 256));
    const uint32_t greyWeight = static_cast<uint32_t>(std::min(RoundClamped(d * 0.7), 256));
    TTextureMap map;
    if (!SetupTextureMap(v0, v1, v2, map)) return;
    const uint32_t tintRed = tint >> 16 & 255, tintGreen = tint >> 8 & 255, tintBlue = tint & 255;
    const bool tinted = (tint & 0xFFFFFF) != 0;
    WalkTriangle(
        v0, v1, v2, 0, surface.Height - 1, surface.Width, [&](int32_t y, int32_t left, int32_t right) {
            uint32_t* row = surface.PixelPtr(0, y);
            TFixedRow f = FixedRowStart(map, left, y);
            for (int32_t x = left; x <= right; ++x, f.U += f.DU, f.V += f.DV) {
                if ((row[x] & kMarkMask) == mark) continue;
                const uint32_t g = texture.SampleBilinear(FixedToFloat(f.U), FixedToFloat(f.V));
                if (g <= 4) continue;
                if (tinted)
                    row[x] = mark | (tintRed * g >> 8) << 16 | (tintGreen * g >> 8) << 8 | tintBlue * g >> 8;
                else {
                    const uint32_t grey = greyWeight * g >> 8;
                    row[x] = mark | grey << 16 | grey << 8 | blueWeight * g >> 8;
                }
            }
        });
}

void FillTriangleColour(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2,
                        const TImg32& texture, TImg32& surface, double opacityPercent, uint32_t mark,
                        bool sse)
{
    if (!surface.HasPixels() || TriangleOutside(v0, v1, v2, surface.Width, surface.Height)) return;
    TTextureMap map;
    if (!SetupTextureMap(v0, v1, v2, map)) return;
    const uint32_t c = static_cast<uint32_t>(std::clamp(RoundClamped(opacityPercent * 2.56), 0, 256));
    WalkTriangle(
        v0, v1, v2, 1, surface.Height - 2, surface.Width, [&](int32_t y, int32_t left, int32_t right) {
            uint32_t* row = surface.PixelPtr(0, y);
            TFixedRow f = FixedRowStart(map, left, y);
            for (int32_t x = left; x <= right; ++x, f.U += f.DU, f.V += f.DV) {
                if ((row[x] & kMarkMask) == mark) continue;
                const uint32_t s = texture.SampleBilinear(FixedToFloat(f.U), FixedToFloat(f.V), true, sse);
                row[x] = mark | ((s >> 16 & 255) * c >> 8) << 16 | ((s >> 8 & 255) * c >> 8) << 8 |
                         (s & 255) * c >> 8;
            }
        });
}

} // namespace ov
