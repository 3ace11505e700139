/*
 * Times the redraw of a histogram panel in an off-screen bitmap, with and without counting the
 * image's pixels again. Redraw prepares the image, the bitmap and a first set of counts, then
 * either recounts and paints in each pass or only paints from those first counts. The difference
 * between the two is the share of the counting. Thread use is chosen by the benchmark's argument
 * and set before any counting starts.
 */
#include "base/image/TAImage.h"
#include "imaging/ColorHistogram.h"
#include "tools/HistogramDrawing.h"
#include "tools/uHistogram.h"
#include "vcl/TCanvas.h"

#include "BenchSupport.h"
#include "GuiBenchSupport.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// One redraw of the histogram stretch dialog while a slider is dragged: the
// 2049 bins of the view counted over the image, then the panel's background,
// axis, bars and display curve drawn into a 2051 x 300 bitmap; on the
// 4096 x 4096 mono image (16 MP) and the colour one (3 x 16 MP). Beside it
// OpenCV's calcHist with the same 2049 bins over the same range (per plane
// for colour), and the drawing alone. Argument: 0 for one thread, 1 for all.

namespace {

constexpr int32_t kBins = ov::kHistogramArraySize;
constexpr int32_t kPanelWidth = kBins + 2;
constexpr int32_t kPanelHeight = 300;
constexpr double kViewRange = 65536;
constexpr double kViewLow = 0;

// The counts pass from the counting to the drawing in here. The arrays start at zero, as the first
// count in Redraw has no clearing before it.
struct THistogramCounts
{
    std::array<uint32_t, kBins> Main{}, Red{}, Blue{};
};

// Paints from back to front, so the bars cover the background and the curve lies over the bars.
// The canvas lives only for this call and is gone before the caller reads the bitmap.
void DrawPanel(QImage& bitmap, const ov::TAImage& image, const THistogramCounts& counts,
               ov::TCurveMarkers& markers, const QImage& marker)
{
    ov::vcl::TCanvas canvas(bitmap);
    ov::DrawHistogramBackground(canvas, kPanelWidth, kPanelHeight, true);
    ov::DrawHistogramAxis(canvas, kPanelWidth, kPanelHeight, kViewRange, kViewLow);
    ov::DrawHistogramBars(canvas, counts.Main, counts.Red, counts.Blue, image.PixelCount(), kBins,
                          kPanelWidth, kPanelHeight, image.IsColor(), false);
    ov::DrawTransferCurve(canvas, image, marker, kPanelWidth, kPanelHeight, kViewRange, kViewLow, false,
                          markers);
}

void Redraw(benchmark::State& state, bool color, bool countPixels)
{
    EnsureGuiBenchApplication("bench_HistogramRedraw");
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TAImage& image = BenchImages(color).Source;
    // The image outlives this call, so its levels are set anew for each run and every run draws
    // the same curve.
    image.SetLevels(1000.0f, 60000.0f, 3);
    QImage bitmap(kPanelWidth, kPanelHeight, QImage::Format_RGB32);
    const QImage marker = ov::MakeCurveMarker();
    THistogramCounts counts;
    ov::TCurveMarkers markers;
    // Counted once outside the timing, so that the drawing-only runs have real bars to paint.
    ov::HistoGetDataIntoArrays(image, kViewRange, kViewLow, kBins, counts.Main, counts.Red, counts.Blue);
    for (auto _ : state) {
        if (countPixels) {
            // Clearing is timed with the recount, as both belong to one redraw.
            ov::ClearHistogramArrays(counts.Main, counts.Red, counts.Blue);
            ov::HistoGetDataIntoArrays(image, kViewRange, kViewLow, kBins, counts.Main, counts.Red,
                                       counts.Blue);
        }
        DrawPanel(bitmap, image, counts, markers, marker);
        benchmark::DoNotOptimize(bitmap.constBits());
        benchmark::ClobberMemory();
    }
    // A rate of bytes makes sense only where the samples are counted: four bytes for each sample
    // of every plane.
    if (countPixels)
        state.SetBytesProcessed(state.iterations() * image.SampleCount() * int64_t{sizeof(float)});
}

void BM_RedrawMono(benchmark::State& state)
{
    Redraw(state, false, true);
}
void BM_RedrawColour(benchmark::State& state)
{
    Redraw(state, true, true);
}
void BM_DrawOnlyMono(benchmark::State& state)
{
    Redraw(state, false, false);
}
void BM_DrawOnlyColour(benchmark::State& state)
{
    Redraw(state, true, false);
}

// Wall-clock time is used because the main thread's CPU time would leave out the work done by
// other threads.
BENCHMARK(BM_RedrawMono)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawColour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawOnlyMono)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawOnlyColour)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void OpenCvHistogram(benchmark::State& state, bool color)
{
    // OpenCV keeps its own thread setting, so the switch used in Redraw is replaced by this one.
    const TOpenCvThreads threads(state.range(0) != 0);
    // The low end comes before the range here, the reverse of HistoGetDataIntoArrays; both are
    // doubles, so swapping them would still compile.
    CalcHistPlanes(state, BenchImages(color).Source, kBins, kViewLow, kViewRange);
}

void BM_OpenCvCalcHistMono(benchmark::State& state)
{
    OpenCvHistogram(state, false);
}
void BM_OpenCvCalcHistColour(benchmark::State& state)
{
    OpenCvHistogram(state, true);
}

BENCHMARK(BM_OpenCvCalcHistMono)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvCalcHistColour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

// The yardstick of memory speed: floats copied with no counting or drawing. It needs no OpenCV and
// is registered in every build.
void BM_MemcpyPlane(benchmark::State& state)
{
    MemcpyFloats(state, kBenchCount);
}
BENCHMARK(BM_MemcpyPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
