#include "imaging/SpectrumImages.h"

#include "base/ImageProgressHook.h"
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/ProgressHooks.h"
#include "imaging/SpectrumLines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace ov {

namespace {

// Rows of data: the height less the two extra rows, rounded down to even.
int32_t DataRows(const TBWImage& plane)
{
    const int32_t n = plane.Height - 2;
    return n < 2 ? 0 : n - n % 2;
}

// Multiply-adds below which a pass runs on the calling thread alone: starting
// threads would take longer than the sums.
constexpr double kThreadedWork = 1 << 21;

// One pass over the items 0 .. Items - 1 (lines of Length values, a direct
// sum of Length terms for each of them) on all threads, each participant with
// its own Scratch = MakeScratch(). After each item the wait window is told
// Report(item) of Total; a participant stops when that answers false. With
// Start, each participant first reports 0 (which clears an old cancel).
// False when any report answered false.
template <class MakeScratch, class Work, class Report>
bool SpectrumPass(const TBWImage& plane, int32_t items, int32_t length, int32_t total, bool start,
                  MakeScratch&& makeScratch, Work&& work, Report&& report)
{
    const TBWImage::TChannelIndex channel = plane.ChannelIndex();
    std::atomic<bool> cancelled{false};
    const double sums = static_cast<double>(items) * length * length;
    TSyncCounter counter(sums < kThreadedWork ? 1 : std::clamp(ThreadCount(), 1, items));
    TSyncCounter::ParCall(counter, [&] {
        if (start) ImageProgress(total, 0, channel.Index, channel.Count);
        auto scratch = makeScratch();
        for (int32_t i = counter.NextIndex(); i < items; i = counter.NextIndex()) {
            work(scratch, i);
            if (!ImageProgress(total, report(i), channel.Index, channel.Count)) {
                cancelled.store(true, std::memory_order_relaxed);
                return;
            }
        }
    });
    return !cancelled.load(std::memory_order_relaxed);
}

// The line buffers of one participant.
struct TSpectrumLine
{
    std::vector<float> A;
    std::vector<float> B;
    std::vector<float> C;

    explicit TSpectrumLine(int32_t length)
        : A(static_cast<size_t>(length)), B(static_cast<size_t>(length)), C(static_cast<size_t>(length))
    {
    }
};

// Row pair R (real in row 2R, imaginary in row 2R + 1) transformed in place.
void TransformRowPair(TBWImage& plane, int32_t r, bool inverse, TSpectrumLine& line)
{
    const int32_t w = plane.Width;
    float* re = plane.PixelPtr(0, 2 * r);
    float* im = plane.PixelPtr(0, 2 * r + 1);
    std::copy(re, re + w, line.A.begin());
    std::copy(im, im + w, line.B.begin());
    ComplexLineSpectrum(line.A.data(), line.B.data(), w, inverse, re, im);
}

bool RowPass(TBWImage& plane, int32_t n, bool inverse)
{
    const int32_t pairs = n / 2 + 1;
    const int32_t h = plane.Height;
    return SpectrumPass(
        plane, pairs, plane.Width, inverse ? h : 2 * h, inverse, [&] { return TSpectrumLine(plane.Width); },
        [&](TSpectrumLine& line, int32_t r) { TransformRowPair(plane, r, inverse, line); },
        [&](int32_t r) { return inverse ? r : h + 2 * r; });
}

// Runs the planes of Image in order while Plane(plane) answers true.
template <class PlaneFn> bool EachPlane(TAImage& image, PlaneFn&& plane)
{
    bool done = plane(*image.Main);
    if (done && image.IsColor()) {
        done = plane(*image.Red);
        if (done) done = plane(*image.Blue);
    }
    ProgressHookClear();
    return done;
}

} // namespace

void SwapHalves(TBWImage& plane)
{
    const int32_t w = plane.Width;
    const int32_t shift = (w + 1) / 2;
    for (int32_t y = 0; y < plane.Height; ++y) {
        float* p = plane.PixelPtr(0, y);
        for (int32_t x = 0; x < w / 2; ++x)
            std::swap(p[x], p[shift + x]);
    }
}

bool ImageToFFTBW(TBWImage& plane)
{
    const int32_t n = DataRows(plane);
    if (n == 0 || !plane.IsAllocated()) return true;
    const int32_t w = plane.Width;
    const int32_t half = n / 2;
    const bool columns = SpectrumPass(
        plane, w, n, 2 * w, true, [&] { return TSpectrumLine(n); },
        [&](TSpectrumLine& line, int32_t x) {
            for (int32_t y = 0; y < n; ++y)
                line.A[y] = plane.GetPixelFast(x, y);
            RealLineSpectrum(line.A.data(), n, line.B.data(), line.C.data());
            for (int32_t v = 0; v <= half; ++v) {
                *plane.PixelPtr(x, 2 * v) = line.B[v];
                *plane.PixelPtr(x, 2 * v + 1) = line.C[v];
            }
        },
        [](int32_t x) { return x; });
    if (!columns || !RowPass(plane, n, false)) return false;
    SwapHalves(plane);
    return true;
}

bool FFTToImageBW(TBWImage& plane)
{
    const int32_t n = DataRows(plane);
    if (n == 0 || !plane.IsAllocated()) return true;
    SwapHalves(plane);
    if (!RowPass(plane, n, true)) return false;
    const int32_t w = plane.Width;
    const int32_t half = n / 2;
    // Pairs of columns; an odd width leaves the second of the last pair
    // outside the plane, where there is nothing to compute.
    return SpectrumPass(
        plane, (w + 1) / 2, 2 * n, 2 * w, false, [&] { return TSpectrumLine(n); },
        [&](TSpectrumLine& line, int32_t c) {
            for (int32_t x = 2 * c; x < 2 * c + 2 && x < w; ++x) {
                for (int32_t k = 0; k <= half; ++k) {
                    line.A[k] = plane.GetPixelFast(x, 2 * k);
                    line.B[k] = plane.GetPixelFast(x, 2 * k + 1);
                }
                RealLineFromSpectrum(line.A.data(), line.B.data(), n, line.C.data());
                for (int32_t y = 0; y < n; ++y)
                    *plane.PixelPtr(x, y) = line.C[y];
            }
        },
        [w](int32_t c) { return w + 2 * c; });
}

bool ImageToFFT(TAImage& image)
{
    return EachPlane(image, [](TBWImage& plane) { return ImageToFFTBW(plane); });
}

bool FFTToImage(TAImage& image)
{
    return EachPlane(image, [](TBWImage& plane) { return FFTToImageBW(plane); });
}

} // namespace ov
