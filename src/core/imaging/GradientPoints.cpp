/*
 * Measures the sky level around a few points, spreads those levels into a coarse model and removes
 * that model from the full-size image. NewGradientModelImage allocates the model,
 * RemoveGradientPointsPrepare fills it, and RemoveGradientPointsApply stretches it over the image
 * to subtract it, divide by it or show it; the calls must come in that order and for one image
 * size. The points array is working state as well as input: each plane's pass overwrites the Value
 * fields, so after a colour run they hold the levels of the blue plane.
 */
#include "imaging/GradientPoints.h"

#include "base/NumericHelpers.h"
#include "base/image/ForEachPlane.h"
#include "base/image/LocalMeasures.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/BilinearRuns.h"
#include "imaging/OperationFrame.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace ov {

namespace {

// Tied to kModelInverseStep and to the + 2 in the model size formulas; they have to change
// together.
constexpr int32_t kModelStep = 3;
constexpr float kModelInverseStep = 0.33333334f;
constexpr float kModelDefault = 1000.0f;
constexpr float kModelFloor = 0.001f;
constexpr double kWeightCutoff = -20.0;
constexpr double kFullOpacity = 0.9999;

// The value of the point nearest to image position (X, Y).
float NearestPointValue(const TGradientPoint* points, int32_t count, int64_t x, int64_t y)
{
    // Distances are squared in 64 bits, since 50000 pixels already give 2.5e9, too much for
    // int32_t. Of equally near points the first one wins.
    int64_t best = std::numeric_limits<int64_t>::max();
    float value = 0.0f;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t dx = x - points[k].X;
        const int64_t dy = y - points[k].Y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            value = points[k].Value;
        }
    }
    return value;
}

void ApplyModelPlane(TBWImage& dest, const TBWImage& source, const TBWImage& model, double opacity,
                     double level, bool subtract, bool flatField)
{
    const bool full = opacity >= kFullOpacity;
    const float o = static_cast<float>(opacity);
    const float l = static_cast<float>(level);
    const int32_t w = dest.Width;
    // The model is read as a resize: its columns' cells and fractions are
    // worked out once, and a row of reads at a time runs in vector lanes.
    std::vector<float> xs(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x)
        xs[x] = x * kModelInverseStep;
    const TBilinearColumns columns(std::move(xs));
    std::vector<float> f(static_cast<size_t>(w));
    // Collects the unmixed model values, whatever the opacity.
    double sum = 0.0;
    for (int32_t y = 0; y < dest.Height; ++y) {
        BilinearRowRun(model, columns, y * kModelInverseStep, f.data());
        const float* from = source.PixelPtr(0, y);
        float* to = dest.PixelPtr(0, y);
        // One loop per case, so that each runs without a branch per pixel;
        // Dest may be Source, so a pixel is read before it is written.
        if (flatField) {
            for (int32_t x = 0; x < w; ++x) {
                to[x] = full ? f[x] : f[x] * o + l * (1.0f - o);
                sum += f[x];
            }
        } else if (subtract) {
            for (int32_t x = 0; x < w; ++x) {
                const float v = from[x];
                // With v = 1200, f = 1000 and a level of 100, r is 300; an opacity of 0.5 then
                // gives 750.
                const float r = v - f[x] + l;
                to[x] = full ? r : r * o + v * (1.0f - o);
            }
        } else {
            for (int32_t x = 0; x < w; ++x) {
                const float v = from[x];
                // A model filled by the prepare step is at least kModelFloor everywhere, so f is
                // not 0 here. With v = 600, f = 1200 and a level of 1000, r is 500.
                const float r = v / f[x] * l;
                to[x] = full ? r : r * o + v * (1.0f - o);
            }
        }
    }
    if (flatField && level > 0.0) dest.MultiplyConstant(sum / dest.Count / level);
}

} // namespace

double FastExp(double e)
{
    // The upper word of a double holds the exponent above 20 mantissa bits, so adding 2^20 to it
    // doubles the value, and E grows by ln 2 per doubling. Between powers of two the mantissa runs
    // linearly instead of exponentially, which is where the error comes from: E = 0 yields about
    // 0.978.
    uint64_t bits = 0;
    std::memcpy(&bits, &e, sizeof bits);
    const uint32_t upper = static_cast<uint32_t>(RoundClamped(e * 1512775.395 + 1072647449.0));
    bits = (static_cast<uint64_t>(upper) << 32) | (bits & 0xFFFFFFFFu);
    double r = 0.0;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

std::unique_ptr<TAImage> NewGradientModelImage(const TAImage& image)
{
    try {
        auto model = std::make_unique<TAImage>();
        // The extra column and row give the bilinear read its right and lower neighbours. A width
        // of 10 makes 5 columns; the last pixel, 9, falls on model column 3, and column 4 is still
        // there.
        model->Resize((image.Width() + 2) / kModelStep + 1, (image.Height() + 2) / kModelStep + 1,
                      image.IsColor());
        return model;
    } catch (const EOrvetica&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void RemoveGradientPointsPrepareBW(TBWImage& model, const TBWImage& source, double smoothness,
                                   TGradientPoint* points, int32_t count)
{
    if (count < 2 || !model.IsAllocated() || !source.IsAllocated()) return;
    // An odd size by construction: 5 below a width of 1000, 13 for a width of 4500.
    const int32_t size = (source.Width / 1000) * 2 + 5;
    // All levels are measured before the rows are spread over threads; from then on the points are
    // only read.
    for (int32_t k = 0; k < count; ++k)
        points[k].Value = PlaneDiscMedianAt(source, points[k].X, points[k].Y, size);
    const double s = ClampSingle(static_cast<float>(smoothness), 0.0f, 1.0f);
    // More points make each one's reach shorter. For 3000 x 2000 pixels, 49 points and s = 0.5,
    // sigma is 5000 x 1.325 / 15, about 442; with 196 points it is half that. The smoothness
    // factor runs from 0.65 to 2, so sigma cannot become 0 through it.
    const double sigma = (source.Width + static_cast<double>(source.Height)) / (std::sqrt(count) / 7.0) *
                         (1.35 * s + 0.65) / 15.0;
    const double beta = -1.0 / (sigma * sigma);
    ForEachItemWithScratch(
        model.Height, ThreadCount(), [&] { return std::vector<double>(static_cast<size_t>(count)); },
        [&](std::vector<double>& dy2, int32_t j) {
            const int64_t y = static_cast<int64_t>(j) * kModelStep;
            // The vertical part of the distance is the same along a model row, so it is worked out
            // once per row and point.
            for (int32_t k = 0; k < count; ++k)
                dy2[k] = static_cast<double>((y - points[k].Y) * (y - points[k].Y));
            float* row = model.PixelPtr(0, j);
            for (int32_t i = 0; i < model.Width; ++i) {
                const int64_t x = static_cast<int64_t>(i) * kModelStep;
                double weighted = 0.0;
                double weights = 0.0;
                for (int32_t k = 0; k < count; ++k) {
                    const double dx = static_cast<double>(x - points[k].X);
                    const double e = (dx * dx + dy2[k]) * beta;
                    // Besides saving time, this keeps FastExp in its range: near E = -709 its
                    // upper word would drop below 0.
                    if (e <= kWeightCutoff) continue;
                    const double w = FastExp(e);
                    weighted += w * points[k].Value;
                    weights += w;
                }
                // A pixel beyond every point's reach takes the nearest one.
                const float value = weights > 0.0 ? static_cast<float>(weighted / weights)
                                                  : NearestPointValue(points, count, x, y);
                // The floor keeps a later division by the model from meeting 0 or a negative
                // level.
                row[i] = std::max(value, kModelFloor);
            }
        });
}

void RemoveGradientPointsPrepare(TAImage& model, const TAImage& source, double smoothness,
                                 TGradientPoint* points, int32_t count)
{
    if (count < 2) {
        ForEachPlane(model, [](TBWImage& plane) { plane.Fill(kModelDefault); });
        return;
    }
    // The planes go one after another because they share the Value fields of the points.
    RemoveGradientPointsPrepareBW(*model.Main, *source.Main, smoothness, points, count);
    if (source.IsColor()) {
        RemoveGradientPointsPrepareBW(model.RedPlane(), *source.Red, smoothness, points, count);
        RemoveGradientPointsPrepareBW(model.BluePlane(), *source.Blue, smoothness, points, count);
    }
}

void RemoveGradientPointsApply(TAImage& dest, const TAImage& source, const TAImage& model, double opacity,
                               double level, bool subtract, bool flatField)
{
    // A model made for another image would be read beyond its edge.
    if (!model.HasSize((source.Width() + 2) / kModelStep + 1, (source.Height() + 2) / kModelStep + 1)) return;
    RunPlanesAtOnce(dest, source, [&](TBWImage& d, const TBWImage& s, const TPlaneRun& run) {
        ApplyModelPlane(d, s, *PlaneOfCode(model, run.Plane), opacity, level, subtract, flatField);
    });
}

} // namespace ov
