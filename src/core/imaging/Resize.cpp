#include "imaging/Resize.h"

#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/Rounding.h"
#include "base/image/PlaneSampling.h"
#include "base/image/TAImage.h"
#include "base/options/ProgressHooks.h"
#include "imaging/OperationFrame.h"
#include "imaging/ResizeSamplers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

namespace {

// Reductions beyond these factors in both directions average bilinear
// values over the destination pixel's footprint.
constexpr double kAverage25Above = 4.5;
constexpr double kAverage9Above = 1.5;
constexpr double kAverage25Step = 0.2;
constexpr float kAverage9Step = 0.333f;
// The smooth area average reaches this far beyond the pixel spacing.
constexpr float kSmoothReach = 1.05f;
constexpr float kSmoothTiny = 1e-12f;
// The clamp value that limits nothing.
constexpr float kNoClamp = 1e15f;
constexpr int32_t kLanczosMinOrder = 2;

enum class TSampler
{
    Bilinear,
    Gauss5x5,
    Bicubic,
    Nearest,
    Average9,
    Average25,
    Lanczos
};

// What every participant of one plane's resize reads.
struct TResizeRun
{
    TBWImage& Dest;
    const TBWImage& Source;
    TSampler Sampler;
    // The step of the averaging samplers.
    float Step;
    double RX;
    double RY;
    int32_t A;
    float ClampValue;
    const int16_t* Table;
};

TSampler ChooseSampler(int32_t method, double rx, double ry, float& step)
{
    step = 0.0f;
    if (method == kResizeLanczos) return TSampler::Lanczos;
    if (method == kResizeNearest) return TSampler::Nearest;
    if (rx > kAverage25Above && ry > kAverage25Above) {
        step = static_cast<float>(std::max(rx, ry) * kAverage25Step);
        return TSampler::Average25;
    }
    if (rx > kAverage9Above && ry > kAverage9Above) {
        float e = static_cast<float>(std::max(rx, ry)) * kAverage9Step;
        // Slight reductions sample closer to the centre, down to the centre
        // alone at a scale of 1.
        if (e < 1.0f) e = (std::max(e, kAverage9Step) - kAverage9Step) / (1.0f - kAverage9Step);
        step = e;
        return TSampler::Average9;
    }
    if (method == kResizeGauss) return TSampler::Gauss5x5;
    if (method == kResizeBicubic) return TSampler::Bicubic;
    return TSampler::Bilinear;
}

template <class Sample> void ResizeRow(const TResizeRun& run, int32_t y, Sample sample)
{
    const float sy = static_cast<float>(y * run.RY);
    float* out = run.Dest.PixelPtr(0, y);
    for (int32_t x = 0; x < run.Dest.Width; ++x)
        out[x] = sample(static_cast<float>(x * run.RX), sy);
}

void ComputeResizeRow(const TResizeRun& run, int32_t y)
{
    const TBWImage& p = run.Source;
    switch (run.Sampler) {
    case TSampler::Bilinear:
        ResizeRow(run, y, [&](float x, float yy) { return BilinearClampedAt(p, x, yy); });
        break;
    case TSampler::Gauss5x5:
        ResizeRow(run, y, [&](float x, float yy) { return p.GaussSample5x5(x, yy); });
        break;
    case TSampler::Bicubic:
        ResizeRow(run, y, [&](float x, float yy) { return p.BicubicSample(x, yy); });
        break;
    case TSampler::Nearest:
        ResizeRow(run, y, [&](float x, float yy) { return p.GetPixel(TruncSafe(x), TruncSafe(yy)); });
        break;
    case TSampler::Average9:
        ResizeRow(run, y, [&](float x, float yy) { return p.Average9At(x, yy, run.Step); });
        break;
    case TSampler::Average25:
        ResizeRow(run, y, [&](float x, float yy) { return p.Average5x5At(x, yy, run.Step); });
        break;
    case TSampler::Lanczos: {
        const float scale = static_cast<float>(std::min(run.RX, run.RY));
        ResizeRow(run, y, [&](float x, float yy) {
            return p.LanczosSample(x, yy, scale, run.A, run.ClampValue, run.Table);
        });
        break;
    }
    }
}

// The rows of the whole destination, for the frame's row loop.
TMaskRect AllRows(const TBWImage& dest)
{
    return TMaskRect{0, 0, dest.Width - 1, dest.Height - 1};
}

// ---- The smooth area average: the Gauss method's reductions ----

// One axis of the smooth area average: for destination index k the source
// indexes First[k] .. First[k] + Count[k] - 1 with their weights from
// Weights[Offset[k]] on, and the weights' sum.
struct TSmoothAxis
{
    std::vector<int32_t> First;
    std::vector<int32_t> Count;
    std::vector<int32_t> Offset;
    std::vector<float> Weights;
    std::vector<float> Total;
};

float SmoothStepF(float t)
{
    return 3.0f * t * t - 2.0f * t * t * t;
}

TSmoothAxis SmoothAxis(int32_t destN, int32_t sourceN, float r)
{
    const float reach = kSmoothReach * r;
    TSmoothAxis axis;
    axis.First.resize(destN);
    axis.Count.resize(destN);
    axis.Offset.resize(destN);
    axis.Total.resize(destN);
    for (int32_t k = 0; k < destN; ++k) {
        const float c = static_cast<float>(k) * r;
        const int32_t first = std::clamp(TruncSafe(std::floor(c - reach)), 0, sourceN - 1);
        const int32_t last = std::clamp(TruncSafe(std::ceil(c + reach)), 0, sourceN - 1);
        axis.First[k] = first;
        axis.Count[k] = last - first + 1;
        axis.Offset[k] = static_cast<int32_t>(axis.Weights.size());
        float total = 0.0f;
        for (int32_t i = first; i <= last; ++i) {
            const float d = std::fabs(static_cast<float>(i) - c);
            const float w = d < reach ? SmoothStepF(1.0f - d / reach) : 0.0f;
            axis.Weights.push_back(w);
            total += w;
        }
        axis.Total[k] = total;
    }
    return axis;
}

void SmoothRow(TBWImage& dest, const TBWImage& source, const TSmoothAxis& xs, const TSmoothAxis& ys,
               int32_t y, std::vector<float>& acc)
{
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* wy = ys.Weights.data() + ys.Offset[y];
    for (int32_t j = 0; j < ys.Count[y]; ++j) {
        const float* row = source.PixelPtr(0, ys.First[y] + j);
        for (int32_t x = 0; x < dest.Width; ++x) {
            const float* p = row + xs.First[x];
            const float* wx = xs.Weights.data() + xs.Offset[x];
            float h = 0.0f;
            for (int32_t i = 0; i < xs.Count[x]; ++i)
                h += wx[i] * p[i];
            acc[x] += wy[j] * h;
        }
    }
    float* out = dest.PixelPtr(0, y);
    for (int32_t x = 0; x < dest.Width; ++x)
        out[x] = acc[x] / (kSmoothTiny + xs.Total[x] * ys.Total[y]);
}

void CopyResizeRowsSmooth(TBWImage& dest, const TBWImage& source, double rx, double ry)
{
    const TSmoothAxis xs = SmoothAxis(dest.Width, source.Width, static_cast<float>(rx));
    const TSmoothAxis ys = SmoothAxis(dest.Height, source.Height, static_cast<float>(ry));
    const TRowProgress progress(dest, true);
    const TMaskRect rows = AllRows(dest);
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        std::vector<float> acc(dest.Width);
        RowWorkerLoop(rows, counter, progress,
                      [&](int32_t y, int32_t, int32_t) { SmoothRow(dest, source, xs, ys, y, acc); });
    });
}

void CopyResizeRows(TBWImage& dest, const TBWImage& source, int32_t method, int32_t a, float clampValue)
{
    const double rx = static_cast<double>(source.Width) / dest.Width;
    const double ry = static_cast<double>(source.Height) / dest.Height;
    if (method == kResizeGauss && dest.Width < source.Width && dest.Height < source.Height) {
        CopyResizeRowsSmooth(dest, source, rx, ry);
        return;
    }
    // One table for all participants, built before the run.
    std::vector<int16_t> table;
    if (method == kResizeLanczos) {
        table.resize(kLanczosTableSize);
        LanczosFillTable(table.data(), a);
    }
    float step;
    const TSampler sampler = ChooseSampler(method, rx, ry, step);
    const TResizeRun run{dest, source, sampler, step, rx, ry, a, clampValue, table.data()};
    const TRowProgress progress(dest, true);
    const TMaskRect rows = AllRows(dest);
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        RowWorkerLoop(rows, counter, progress,
                      [&](int32_t y, int32_t, int32_t) { ComputeResizeRow(run, y); });
    });
}

} // namespace

bool CopyResizeBW(TBWImage& dest, TBWImage& source, TBWImage* spare, int32_t method, int32_t a,
                  float clampValue, double lo, double hi)
{
    if (!dest.IsAllocated() || !source.IsAllocated() || &dest == &source) return true;
    const TBWImage* from = &source;
    if (spare != nullptr) {
        spare->StretchRangeFrom(source, lo, hi);
        from = spare;
    }
    CopyResizeRows(dest, *from, method, a, clampValue);
    const bool done = ProgressHookFull();
    if (spare != nullptr) dest.UnstretchRangeFrom(dest, lo, hi);
    return done;
}

void TAImage::ResizeRange(int32_t gamma, double& lo, double& hi) const
{
    switch (gamma) {
    case 1:
        lo = 0.0;
        hi = 255.0;
        break;
    case 2:
        lo = 0.0;
        hi = 65535.0;
        break;
    default:
        lo = BlackLevel();
        hi = WhiteLevel();
        break;
    }
}

bool TAImage::ResizeInto(const TAImage& source, int32_t method, int32_t a, bool clampMax, int32_t gamma)
{
    if (&source == this) return true;
    const std::unique_ptr<TBWImage> spare = gamma > 0 ? source.NewPlane(nullptr) : nullptr;
    double lo, hi;
    source.ResizeRange(gamma, lo, hi);
    method = std::max(method, kResizeBilinear);
    if (method == kResizeBilinear && Width() == source.Width() / 2 && Height() == source.Height() / 2 &&
        spare == nullptr) {
        // The exact half: the 2 x 2 mean, with the mask, the display and a
        // solution that fits those pixels.
        BinInto(source, 2, true);
        ProgressHookClear();
        return true;
    }
    const float clampValue = clampMax ? source.WhiteLevel() : kNoClamp;
    a = ClampInt(a, kLanczosMinOrder, kLanczosMaxOrder);
    bool done = CopyResizeBW(*Main, *source.Main, spare.get(), method, a, clampValue, lo, hi);
    if (done && source.IsColor() && IsColor()) {
        done = CopyResizeBW(*Red, *source.Red, spare.get(), method, a, clampValue, lo, hi);
        if (done) done = CopyResizeBW(*Blue, *source.Blue, spare.get(), method, a, clampValue, lo, hi);
    }
    if (source.HasActiveMask()) {
        // Allocated to be filled: every value is written.
        Mask.Allocate();
        Mask.ResizeFrom(source.Mask);
        Mask.UpdateBounds();
    }
    ProgressHookClear();
    source.CopyInfoTo(*this, false, true, false);
    RescaleWcs(static_cast<double>(Width()) / source.Width(), static_cast<double>(Height()) / source.Height(),
               0.0, 0.0);
    return done;
}

void TAMask::ResampleFrom(const TAImage& image)
{
    if (!IsAllocated()) return;
    const TBWImage& plane = *image.Main;
    const float sx = static_cast<float>(plane.Width) / static_cast<float>(Width());
    const float sy = static_cast<float>(plane.Height) / static_cast<float>(Height());
    const bool same = sx == 1.0f && sy == 1.0f;
    for (int32_t y = 0; y < Height(); ++y) {
        for (int32_t x = 0; x < Width(); ++x) {
            const float v =
                same ? plane.GetPixel(x, y)
                     : plane.GetBilinearClamped(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
            SetValue(x, y, static_cast<uint16_t>(ClampRound(v, 0.0, TAMask::kFull)));
        }
    }
    MarkChanged();
}

} // namespace ov
