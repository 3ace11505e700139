/*
 * Subtracts from every plane a displaced copy of itself, or puts its Laplacian there, then blurs
 * and limits the whole image. GradientFilter turns distance and angle into a pixel offset and
 * hands the planes to GradientFilterBW, which picks a zero fill, a direct difference for whole
 * offsets or a bilinear read for the others. Both shift routines spread their rows over threads
 * and read source rows other than the one being written, so dest and source must not share pixels.
 */
#include "imaging/GradientFilter.h"

#include "base/NumericHelpers.h"
#include "base/PlaneGeometry.h"
#include "base/image/PlaneSampling.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/EdgeFilters.h"
#include "imaging/GaussFilter.h"
#include "imaging/OperationFrame.h"
#include "platform/Processor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ov {

namespace {

constexpr double kDegree = 0.017453292519943295;
// Shifts beyond this reach outside every plane; limiting them keeps the
// coordinates finite in float.
constexpr double kMaxShift = 1e6;
// Absorbs the rounding of sine and cosine: at 90 degrees the cosine may come out near 6e-17
// instead of 0, and the shift still counts as whole.
constexpr double kWholeTolerance = 1e-8;

bool IsWhole(double v)
{
    // Without the absolute value, -3.000000001 would floor to -4 and show a fraction close to 1.
    const double a = std::fabs(v);
    return a - std::floor(a) < kWholeTolerance;
}

void ForEachRow(int32_t rows, int32_t threads, auto&& row)
{
    // The scratch is a dummy int because the row bodies need no buffer; rows may run at the same
    // time, so a body may write only to its own row.
    ForEachItemWithScratch(
        rows, threads, [] { return 0; }, [&](int&, int32_t y) { row(y); });
}

void WholeShift(TBWImage& dest, const TBWImage& source, double dx, double dy, int32_t threads)
{
    const int32_t w = dest.Width;
    const int32_t h = dest.Height;
    const int32_t ix = ClampRound(dx, -kMaxShift, kMaxShift);
    const int32_t iy = ClampRound(dy, -kMaxShift, kMaxShift);
    // Columns whose shifted pixel lies inside the plane.
    const int32_t first = std::clamp(-ix, 0, w);
    // With w = 10, a shift of 3 leaves columns 0 to 6 and a shift of -3 columns 3 to 9. A shift of
    // 12 gives first = end = 0, so the loop is skipped and the row is all zeros.
    const int32_t end = std::clamp(w - ix, first, w);
    ForEachRow(h, threads, [&](int32_t y) {
        float* out = dest.PixelPtr(0, y);
        const int32_t sy = y + iy;
        if (sy < 0 || sy >= h) {
            std::fill(out, out + w, 0.0f);
            return;
        }
        const float* p = source.PixelPtr(0, y);
        const float* q = source.PixelPtr(0, sy) + ix;
        std::fill(out, out + first, 0.0f);
        for (int32_t x = first; x < end; ++x)
            out[x] = p[x] - q[x];
        std::fill(out + end, out + w, 0.0f);
    });
}

// The cell of one coordinate of a bilinear read (TBWImage::GetBilinear): the
// right (lower) pixel index and the weight of that pixel.
struct TCell
{
    int32_t Index;
    double Weight;
};

TCell GradientCellOf(double position)
{
    // Index and weight come from the same float, so they agree even where narrowing moved the
    // position. For 4.25 with Index 5 the weight is 0.25, which leaves 0.75 to pixel 4.
    const auto v = static_cast<float>(position);
    const int32_t c = FloatToPixelIndex(v);
    return {c, static_cast<double>(v) + 1.0 - c};
}

// The bilinear read without the plane's outside value: 0 wherever a pixel of
// the 2 x 2 block lies outside. Column cells depend on x only and are found
// once.
void FractionalShift(TBWImage& dest, const TBWImage& source, double dx, double dy, int32_t threads)
{
    const int32_t w = dest.Width;
    const int32_t h = dest.Height;
    dx = ClampReal(dx, -kMaxShift, kMaxShift);
    dy = ClampReal(dy, -kMaxShift, kMaxShift);
    std::vector<TCell> columns(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x)
        columns[x] = GradientCellOf(x + dx);
    ForEachRow(h, threads, [&](int32_t y) {
        float* out = dest.PixelPtr(0, y);
        const TCell row = GradientCellOf(y + dy);
        // The block needs rows Index - 1 and Index, so Index 0 is already outside.
        if (row.Index <= 0 || row.Index >= h) {
            std::fill(out, out + w, 0.0f);
            return;
        }
        const float* p = source.PixelPtr(0, y);
        const float* lower = source.PixelPtr(0, row.Index - 1);
        const float* upper = source.PixelPtr(0, row.Index);
        // The names go by row number: upper is the row with the larger y, and fy is its weight.
        const double fy = row.Weight;
        const double gy = 1.0 - fy;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t c = columns[x].Index;
            if (c <= 0 || c >= w) {
                out[x] = 0.0f;
                continue;
            }
            const double fx = columns[x].Weight;
            const double gx = 1.0 - fx;
            const auto s = static_cast<float>(gx * gy * lower[c - 1] + fx * gy * lower[c] +
                                              gx * fy * upper[c - 1] + fx * fy * upper[c]);
            out[x] = p[x] - s;
        }
    });
}

} // namespace

void GradientFilterBW(TBWImage& dest, const TBWImage& source, double dx, double dy, bool)
{
    if (!dest.SameSize(source) || !dest.IsAllocated()) return;
    const int32_t threads = dest.IsLargeForThreads() ? ThreadCount() : 1;
    if (dx == 0.0 && dy == 0.0)
        dest.Fill(0.0f);
    else if (IsWhole(dx) && IsWhole(dy))
        WholeShift(dest, source, dx, dy, threads);
    else
        FractionalShift(dest, source, dx, dy, threads);
}

void GradientFilter(TAImage& image, const TAImage* source, double sigma, double distance, double angle,
                    bool laplacian)
{
    if (source != nullptr && !image.SameSize(*source, false)) return;
    double s = 0.0;
    double c = 0.0;
    SinCosSafe(angle * kDegree, s, c);
    const double dx = -distance * c;
    const double dy = distance * s;
    const bool fourLane = platform::UseSSE();
    RunPlanesInTurn(image, source, [&](TBWImage& dest, const TBWImage& from) {
        if (laplacian)
            LaplacianFilterBW(dest, from, fourLane);
        else
            GradientFilterBW(dest, from, dx, dy, fourLane);
        return true;
    });
    // The blur runs before the level is sampled, so the limits follow the blurred values.
    if (sigma >= 0.2) GaussFilterWithoutMask(image, image, sigma, 0.0);
    image.FloatData = true;
    // With most pixels exactly 0 the level is 0; limiting to it would wipe
    // the few edges there are.
    const float level = image.SampleAbsLevel();
    if (level > 0.0f) image.ClampValues(-20.0f * level, 20.0f * level);
}

} // namespace ov
