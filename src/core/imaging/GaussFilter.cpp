#include "imaging/GaussFilter.h"

#include "base/NumericHelpers.h"
#include "base/image/RangeFold.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/GaussLanes.h"
#include "imaging/OperationFrame.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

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

std::atomic<TGaussTrace> traceHook{nullptr};
std::atomic<bool> gaussAvx2Switch{true};

void Trace(TGaussMethod method, double sigma, int32_t taps, int32_t width, int32_t height)
{
    if (const TGaussTrace trace = traceHook.load(std::memory_order_relaxed))
        trace(TGaussChoice{method, sigma, taps, width, height});
}

const gauss::TLaneKernels& LaneKernels(bool fourLane)
{
    if (!fourLane) return gauss::ScalarLaneKernels();
    if (platform::CPUHasAVX2() && gaussAvx2Switch.load(std::memory_order_relaxed))
        return gauss::Avx2LaneKernels();
    return gauss::SseLaneKernels();
}

int32_t DirectTaps(double sigma)
{
    if (sigma <= 2.5) return 10;
    return sigma <= 5.0 ? 20 : 40;
}

// The band method Run(source, dest, y0, y1, scratch) over bands of rows, one
// band per participant, each with its own Scratch = MakeScratch(in place). A
// band reads the source rows it writes and rows of its neighbours: a source
// that is the destination is copied first when there are several bands.
template <class MakeScratch, class Run>
void RunBands(const TBWImage& source, TBWImage& dest, int32_t threads, int32_t minRows,
              MakeScratch makeScratch, Run run)
{
    const int32_t h = dest.Height;
    int32_t bands = std::clamp(h / minRows, 1, std::max(threads, 1));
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
        auto scratch = makeScratch(from == &dest);
        run(*from, dest, 0, h - 1, scratch);
        return;
    }
    const int32_t bandRows = (h + bands - 1) / bands;
    ForEachItemWithScratch(
        bands, bands, [&] { return makeScratch(false); },
        [&](auto& scratch, int32_t band) {
            const int32_t y0 = band * bandRows;
            const int32_t y1 = std::min(h, y0 + bandRows) - 1;
            if (y0 <= y1) run(*from, dest, y0, y1, scratch);
        });
}

void ReduceBlurEnlarge(const TBWImage& source, TBWImage& dest, double sigma, bool fourLane, int32_t threads,
                       const gauss::TLaneKernels& lanes, const gauss::TRowsWritten& written)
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
                                                 scratch, written);
                           });
}

// GaussFilterBW, telling Written of the destination's rows as they become
// final.
void BlurPlane(TBWImage& dest, const TBWImage* source, double sigma, bool fourLane, int32_t threads,
               const gauss::TRowsWritten& written)
{
    const TBWImage& from = source != nullptr ? *source : dest;
    if (!dest.SameSize(from) || !dest.IsAllocated() || !from.IsAllocated()) return;
    if (!(sigma >= kCopyBelow)) {
        Trace(TGaussMethod::Copy, sigma, 0, dest.Width, dest.Height);
        if (&from != &dest) from.CopyDataTo(dest);
        written(dest, 0, dest.Height - 1);
        return;
    }
    sigma = std::min(sigma, kMaxSigma);
    if (!dest.IsLargeForThreads()) threads = 1;
    const gauss::TLaneKernels& lanes = LaneKernels(fourLane);
    if (sigma >= kReduceFrom && from.Width > kReduceAbove && from.Height > kReduceAbove) {
        ReduceBlurEnlarge(from, dest, sigma, fourLane, threads, lanes, written);
        return;
    }
    float k[41];
    gauss::TGaussKernel kernel{k, 0, false};
    if (sigma <= kDirectUpTo) {
        BuildGaussKernel(sigma, k);
        kernel.Taps = DirectTaps(sigma);
        Trace(TGaussMethod::Direct, sigma, kernel.Taps, dest.Width, dest.Height);
    } else {
        const double sc = sigma - kHalfCorrection;
        BuildGaussKernel(sc / 2, k);
        // The half line carries the gain 2 and the output sum 4: 1/8 here
        // brings the blur back to gain 1.
        for (float& w : k)
            w *= 0.125f;
        kernel.Taps = sc <= kDirectUpTo ? 20 : 40;
        kernel.HalfResolution = true;
        Trace(TGaussMethod::HalfResolution, sc, kernel.Taps, dest.Width, dest.Height);
    }
    const int32_t w = dest.Width;
    // Each band filters about 2 taps of rows beyond its own along the rows
    // too (4 taps at half resolution): bands are a few times that high.
    if (kernel.HalfResolution) {
        RunBands(
            from, dest, threads, std::max(gauss::kBandGroup, 8 * kernel.Taps),
            [&](bool inPlace) { return gauss::THalfBandScratch(w, lanes.Lanes, kernel.Taps, inPlace); },
            [&](const TBWImage& s, TBWImage& d, int32_t y0, int32_t y1, gauss::THalfBandScratch& scratch) {
                lanes.HalfBand(s, d, y0, y1, kernel, scratch, written);
            });
    } else {
        RunBands(
            from, dest, threads, std::max(gauss::kBandGroup, 4 * kernel.Taps),
            [&](bool inPlace) { return gauss::TBandScratch(w, kernel.Taps, inPlace); },
            [&](const TBWImage& s, TBWImage& d, int32_t y0, int32_t y1, gauss::TBandScratch& scratch) {
                lanes.DirectBand(s, d, y0, y1, kernel, scratch, written);
            });
    }
}

// Hands a blurred plane's rows to the range fold.
void FoldRows(void* fold, TBWImage& dest, int32_t y0, int32_t y1)
{
    static_cast<TRangeFold*>(fold)->Rows(dest, y0, y1);
}

void FoldRepaired(void* fold, TBWImage& dest, int32_t y0, int32_t y1, float min, float max)
{
    static_cast<TRangeFold*>(fold)->Repaired(dest, y0, y1, min, max);
}

// What the blur of Plane tells Fold (null: nothing) of its rows: the direct
// method repairs them as it stores them and hands over their extremes, the
// other methods hand over the rows for the fold to repair while they are
// still in the cache.
gauss::TRowsWritten FoldWritten(TRangeFold* fold, const TBWImage& plane)
{
    if (fold == nullptr || !fold->Takes(plane)) return {};
    return {&FoldRows, fold, fold->Rounds() ? gauss::TRowRepair::Whole : gauss::TRowRepair::Usable,
            &FoldRepaired};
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
    BlurPlane(dest, source, sigma, fourLane, threads, gauss::TRowsWritten{});
}

void GaussFilterWithoutMask(TAImage& dest, const TAImage& source, double sigma, double sourceWeight,
                            TRangeFold* fold)
{
    const double weight = ClampReal(sourceWeight, 0.0, 1.0);
    const bool mix = &dest != &source && weight > 0.0;
    const bool fourLane = UseFourLanes(dest);
    // The blend with the source is a pass of its own after the blur: the fold
    // then has nothing to take, and the range is left to the caller's pass.
    TRangeFold* const taker = mix ? nullptr : fold;
    RunPlanesAtOnce(dest, source, [&](TBWImage& to, const TBWImage& from, const TPlaneRun& run) {
        BlurPlane(to, &from, sigma, fourLane, run.Threads, FoldWritten(taker, to));
        if (mix) to.MixImage(from, 1.0 - weight, weight);
    });
}

void GaussFilter(TAImage& image, const TAImage* source, double sigma, double sourceWeight, TRangeFold* fold)
{
    const TRunSource from(image, source);
    // The mask blend rewrites pixels after the blur: no fold then.
    GaussFilterWithoutMask(image, from.Image(), sigma, sourceWeight, image.HasActiveMask() ? nullptr : fold);
    image.MaskBlend(from.Image());
}

void SetGaussTrace(TGaussTrace trace)
{
    traceHook.store(trace, std::memory_order_relaxed);
}

void SetGaussAvx2(bool on)
{
    gaussAvx2Switch.store(on, std::memory_order_relaxed);
}

} // namespace ov
