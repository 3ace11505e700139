#include "imaging/GaussFilter.h"

#include "base/EOrvetica.h"
#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/GaussLanes.h"
#include "imaging/OperationFrame.h"
#include "platform/Processor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace ov {

namespace {

constexpr double kCopyBelow = 0.2;
constexpr double kMaxSigma = 384.0;
constexpr double kReduceFrom = 20.2;
// Sides the reduction needs: smaller planes stay at half resolution.
constexpr int32_t kReduceAbove = 16;
constexpr double kDirectUpTo = 10.0;
// Corrections of sigma for the approximations of the two coarse methods.
constexpr double kHalfCorrection = 0.088;
constexpr double kReduceCorrection = 0.042;
// Columns of one work item of the column pass: whole cache lines, so that no
// two threads write the same line (of a row that starts on a line).
constexpr int32_t kColumnItem = 64;

std::atomic<TGaussTrace> traceHook{nullptr};
std::atomic<bool> avx2Switch{true};

void Trace(TGaussMethod method, double sigma, int32_t taps, int32_t width, int32_t height)
{
    if (const TGaussTrace trace = traceHook.load(std::memory_order_relaxed))
        trace(TGaussChoice{method, sigma, taps, width, height});
}

const gauss::TLaneKernels& LaneKernels(bool fourLane)
{
    if (!fourLane) return gauss::ScalarLaneKernels();
    if (platform::CPUHasAVX2() && avx2Switch.load(std::memory_order_relaxed)) return gauss::Avx2LaneKernels();
    return gauss::SseLaneKernels();
}

int32_t DirectTaps(double sigma)
{
    if (sigma <= 2.5) return 10;
    return sigma <= 5.0 ? 20 : 40;
}

// Rows of Source into Dest, then Dest's columns in place: whole groups of
// lines in the lanes of Lanes, the rest one at a time.
void RunLinePasses(const TBWImage& source, TBWImage& dest, const gauss::TLineSpec& spec,
                   const gauss::TLaneKernels& lanes, int32_t threads)
{
    const gauss::TLaneKernels& single = gauss::ScalarLaneKernels();
    const int32_t n = lanes.Lanes;
    const int32_t w = dest.Width, h = dest.Height;

    const int32_t rowGroups = h / n;
    ForEachItemWithScratch(
        rowGroups + h % n, threads, [&] { return gauss::TLineScratch(w, n); },
        [&](gauss::TLineScratch& scratch, int32_t item) {
            if (item < rowGroups)
                lanes.Rows(source, dest, item * n, spec, scratch);
            else
                single.Rows(source, dest, rowGroups * n + item - rowGroups, spec, scratch);
        });

    ForEachItemWithScratch((w + kColumnItem - 1) / kColumnItem, threads,
                           [&] { return gauss::TLineScratch(h, n); },
                           [&](gauss::TLineScratch& scratch, int32_t item) {
                               const int32_t first = item * kColumnItem;
                               const int32_t end = std::min(w, first + kColumnItem);
                               int32_t x = first;
                               for (; x + n <= end; x += n)
                                   lanes.Columns(dest, x, spec, scratch);
                               for (; x < end; ++x)
                                   single.Columns(dest, x, spec, scratch);
                           });
}

// The direct method in bands of rows, one band per participant. A band reads
// the source rows it writes and rows of its neighbours: a source that is the
// destination is copied first when there are several bands.
void RunDirectBands(const TBWImage& source, TBWImage& dest, const gauss::TLineSpec& spec,
                    const gauss::TLaneKernels& lanes, int32_t threads)
{
    const int32_t w = dest.Width, h = dest.Height;
    // Each band filters 2 taps of rows beyond its own along the rows too.
    int32_t bands = std::clamp(h / std::max(gauss::kBandGroup, 4 * spec.Taps), 1, std::max(threads, 1));
    std::unique_ptr<TBWImage> copy;
    const TBWImage* from = &source;
    if (bands > 1 && &source == &dest) {
        copy = source.Clone();
        if (copy)
            from = copy.get();
        else
            bands = 1;
    }
    if (bands == 1) {
        gauss::TBandScratch scratch(w, spec.Taps, from == &dest);
        lanes.DirectBand(*from, dest, 0, h - 1, spec, scratch);
        return;
    }
    const int32_t bandRows = (h + bands - 1) / bands;
    ForEachItemWithScratch(
        bands, bands, [&] { return gauss::TBandScratch(w, spec.Taps, false); },
        [&](gauss::TBandScratch& scratch, int32_t band) {
            const int32_t y0 = band * bandRows;
            const int32_t y1 = std::min(h, y0 + bandRows) - 1;
            if (y0 <= y1) lanes.DirectBand(*from, dest, y0, y1, spec, scratch);
        });
}

void ReduceBlurEnlarge(const TBWImage& source, TBWImage& dest, double sigma, bool fourLane, int32_t threads,
                       const gauss::TLaneKernels& lanes)
{
    TBWImage reduced;
    reduced.SetSize(source.Width / 4 + 1, source.Height / 4 + 1);
    if (!reduced.IsAllocated()) throw EOrvetica("Out of memory");
    Trace(TGaussMethod::Reduction, sigma, 0, reduced.Width, reduced.Height);
    ForEachItemWithScratch(
        reduced.Height, threads, [&] { return gauss::TReduceScratch(source.Width); },
        [&](gauss::TReduceScratch& scratch, int32_t i) { lanes.ReduceRow(source, reduced, i, scratch); });
    GaussFilterBW(reduced, nullptr, sigma / 4 - kReduceCorrection, fourLane, threads);
    // From here on only the destination is written: the source may be it.
    const int32_t h = dest.Height;
    ForEachItemWithScratch((h + gauss::kEnlargeBand - 1) / gauss::kEnlargeBand, threads,
                           [&] { return gauss::TEnlargeScratch(reduced.Width); },
                           [&](gauss::TEnlargeScratch& scratch, int32_t band) {
                               const int32_t y0 = band * gauss::kEnlargeBand;
                               lanes.EnlargeRows(reduced, dest, y0, std::min(h, y0 + gauss::kEnlargeBand) - 1,
                                                 scratch);
                           });
}

} // namespace

void BuildGaussKernel(double sigma, float (&k)[41])
{
    const double s = std::max(sigma, 1e-9);
    for (int i = 0; i < 41; ++i)
        k[i] = static_cast<float>(std::exp(std::max(-0.5 * i * i / (s * s), -20.0)));
    double sum = k[0];
    for (int i = 1; i < 41; ++i)
        sum += 2.0 * k[i];
    for (float& w : k)
        w = static_cast<float>(w / sum);
}

void GaussFilterBW(TBWImage& dest, const TBWImage* source, double sigma, bool fourLane, int32_t threads)
{
    const TBWImage& from = source != nullptr ? *source : dest;
    if (!dest.SameSize(from) || !dest.IsAllocated() || !from.IsAllocated()) return;
    if (!(sigma >= kCopyBelow)) {
        Trace(TGaussMethod::Copy, sigma, 0, dest.Width, dest.Height);
        if (&from != &dest) from.CopyDataTo(dest);
        return;
    }
    sigma = std::min(sigma, kMaxSigma);
    if (!dest.IsLargeForThreads()) threads = 1;
    const gauss::TLaneKernels& lanes = LaneKernels(fourLane);
    if (sigma >= kReduceFrom && from.Width > kReduceAbove && from.Height > kReduceAbove) {
        ReduceBlurEnlarge(from, dest, sigma, fourLane, threads, lanes);
        return;
    }
    float k[41];
    gauss::TLineSpec spec{k, 0, false};
    if (sigma <= kDirectUpTo) {
        BuildGaussKernel(sigma, k);
        spec.Taps = DirectTaps(sigma);
        Trace(TGaussMethod::Direct, sigma, spec.Taps, dest.Width, dest.Height);
    } else {
        const double sc = sigma - kHalfCorrection;
        BuildGaussKernel(sc / 2, k);
        // The half line carries the gain 2 and the output sum 4: 1/8 here
        // brings the blur back to gain 1.
        for (float& w : k)
            w *= 0.125f;
        spec.Taps = sc <= kDirectUpTo ? 20 : 40;
        spec.HalfResolution = true;
        Trace(TGaussMethod::HalfResolution, sc, spec.Taps, dest.Width, dest.Height);
    }
    if (spec.HalfResolution)
        RunLinePasses(from, dest, spec, lanes, threads);
    else
        RunDirectBands(from, dest, spec, lanes, threads);
}

void GaussFilterWithoutMask(TAImage& dest, const TAImage& source, double sigma, double sourceWeight)
{
    const double weight = ClampReal(sourceWeight, 0.0, 1.0);
    const bool mix = &dest != &source && weight > 0.0;
    const bool fourLane = UseFourLanes(dest);
    RunPlanesAtOnce(dest, source, [&](TBWImage& to, const TBWImage& from, const TPlaneRun& run) {
        GaussFilterBW(to, &from, sigma, fourLane, run.Threads);
        if (mix) to.MixImage(from, 1.0 - weight, weight);
    });
}

void GaussFilter(TAImage& image, const TAImage* source, double sigma, double sourceWeight)
{
    const TRunSource from(image, source);
    GaussFilterWithoutMask(image, from.Image(), sigma, sourceWeight);
    image.MaskBlend(from.Image());
}

void SetGaussTrace(TGaussTrace trace)
{
    traceHook.store(trace, std::memory_order_relaxed);
}

void SetGaussAvx2(bool on)
{
    avx2Switch.store(on, std::memory_order_relaxed);
}

} // namespace ov
