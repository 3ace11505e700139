#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "tools/HistoStretchView.h"
#include "tools/HistogramDrawing.h"
#include "tools/ZoomView.h"
#include "vcl/TCanvas.h"

#include "BenchSupport.h"
#include "GuiBenchSupport.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The docked tool windows' redraws. Zoom: one refresh of the magnifier at
// zoom 4 on a 720 x 600 picture (a 180 x 150 cut-out) while the cursor
// moves over a 6000 x 4000 colour image: the area copied, its range, levels,
// readout and rendering, enlarged with the cursor. Beside it OpenCV doing the
// least of the same work: the area copied, its min and max per plane,
// scaled to bytes, merged and enlarged by nearest neighbour. Histogram: the
// histogram window's recompute and redraw with 2048 bins on the 16 MP mono
// and 3 x 16 MP colour images, beside calcHist with the same bins. A redraw
// of the same area (display levels, palette or pointer changed) is measured
// beside the same OpenCV work, which has nothing to keep.

namespace {

constexpr int32_t kZoomImageWidth = 6000;
constexpr int32_t kZoomImageHeight = 4000;
constexpr int32_t kPictureWidth = 720;
constexpr int32_t kPictureHeight = 600;
constexpr int32_t kZoomFactor = 4;
constexpr int32_t kHistoBins = 2048;
constexpr int32_t kHistoPanelWidth = kHistoBins + 2;
constexpr int32_t kHistoPanelHeight = 300;
constexpr double kHistoRange = 65536;

ov::TAstroDocument& ZoomDocument()
{
    static std::unique_ptr<ov::TAstroDocument> document = [] {
        auto made = ov::TAstroDocument::CreateBlank(kZoomImageWidth, kZoomImageHeight, true, true);
        FillRandom(*made->Image->Main, 1);
        FillRandom(*made->Image->Red, 2);
        FillRandom(*made->Image->Blue, 3);
        made->Image->UpdateMinMax();
        made->SetDisplayRange(1000, 60000, 0);
        return made;
    }();
    return *document;
}

// The cursor walks the image so that every refresh copies another area.
int32_t CursorX(int64_t i)
{
    return static_cast<int32_t>((i * 97) % kZoomImageWidth);
}
int32_t CursorY(int64_t i)
{
    return static_cast<int32_t>((i * 61) % kZoomImageHeight);
}

// Refreshes of the magnifier: with InPlace always the same area, as a
// change of the display levels, palette or pointer asks (the area's
// background is not estimated again); else the cursor walks the image.
void ZoomRefreshes(benchmark::State& state, bool inPlace)
{
    ov::TAstroDocument& document = ZoomDocument();
    ov::TZoomView zoom(kZoomFactor, ov::zpCross, 6, 2, 8);
    zoom.TakeCentre = false;
    int64_t i = 0;
    for (auto _ : state) {
        const int32_t x = inPlace ? kZoomImageWidth / 2 : CursorX(i);
        const int32_t y = inPlace ? kZoomImageHeight / 2 : CursorY(i);
        zoom.Refresh(&document, x, y, kPictureWidth, kPictureHeight + ov::kZoomStatusHeight);
        if (inPlace) zoom.PointerKind = (i & 1) != 0 ? ov::zpCross : ov::zpDot;
        ++i;
        benchmark::DoNotOptimize(zoom.View.Pixels);
        benchmark::ClobberMemory();
    }
}

void ToolWindows_ZoomRefresh(benchmark::State& state)
{
    ZoomRefreshes(state, false);
}
void ToolWindows_ZoomRedrawInPlace(benchmark::State& state)
{
    ZoomRefreshes(state, true);
}
BENCHMARK(ToolWindows_ZoomRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(ToolWindows_ZoomRedrawInPlace)->Unit(benchmark::kMicrosecond);

// The histogram window's view over a document holding the test image.
struct THistoWindowBench
{
    std::unique_ptr<ov::TAstroDocument> Document;
    std::unique_ptr<ov::THistoStretchView> View;

    explicit THistoWindowBench(bool color)
    {
        const ov::TAImage& source = BenchImages(color).Source;
        Document = ov::TAstroDocument::CreateBlank(kBenchSide, kBenchSide, color, true);
        source.CopyPixelsTo(*Document->Image);
        Document->Image->UpdateMinMax();
        Document->SetDisplayRange(1000, 60000, 3);
        View = std::make_unique<ov::THistoStretchView>(*Document);
        View->ToolWindow = true;
        View->Range = kHistoRange;
        View->Low = 0;
        View->SetBins(kHistoBins);
    }
};

void HistogramWindow(benchmark::State& state, bool color)
{
    EnsureGuiBenchApplication("bench_ToolWindows");
    THistoWindowBench bench(color);
    QImage bitmap(kHistoPanelWidth, kHistoPanelHeight, QImage::Format_RGB32);
    const QImage marker = ov::MakeCurveMarker();
    ov::TCurveMarkers markers;
    const ov::TAImage& image = *bench.Document->Image;
    for (auto _ : state) {
        bench.View->ComputeHistogram();
        ov::vcl::TCanvas canvas(bitmap);
        ov::DrawHistogramBackground(canvas, kHistoPanelWidth, kHistoPanelHeight, false);
        ov::DrawHistogramAxis(canvas, kHistoPanelWidth, kHistoPanelHeight, kHistoRange, 0);
        ov::DrawHistogramBars(canvas, bench.View->MainCounts, bench.View->RedCounts, bench.View->BlueCounts,
                              image.PixelCount(), bench.View->Bins, kHistoPanelWidth, kHistoPanelHeight,
                              image.IsColor(), false);
        ov::DrawTransferCurve(canvas, image, marker, kHistoPanelWidth, kHistoPanelHeight, kHistoRange, 0,
                              false, markers);
        benchmark::DoNotOptimize(bitmap.constBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * image.SampleCount() * int64_t{sizeof(float)});
}

void ToolWindows_HistogramMono(benchmark::State& state)
{
    HistogramWindow(state, false);
}
void ToolWindows_HistogramColour(benchmark::State& state)
{
    HistogramWindow(state, true);
}
BENCHMARK(ToolWindows_HistogramMono)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToolWindows_HistogramColour)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void ToolWindows_ZoomOpenCv(benchmark::State& state)
{
    ov::TAstroDocument& document = ZoomDocument();
    const int32_t cutWidth = kPictureWidth / kZoomFactor;
    const int32_t cutHeight = kPictureHeight / kZoomFactor;
    cv::Mat planes[3], bytes[3], merged, enlarged;
    int64_t i = 0;
    for (auto _ : state) {
        const int32_t left = std::min(CursorX(i), kZoomImageWidth - cutWidth);
        const int32_t bottom = std::min(CursorY(i), kZoomImageHeight - cutHeight);
        const cv::Rect area(left, bottom, cutWidth, cutHeight);
        int k = 0;
        for (ov::TBWImage* plane :
             {document.Image->Blue.get(), document.Image->Main.get(), document.Image->Red.get()}) {
            planes[k] = WrapPlane(*plane)(area).clone();
            double lo = 0, hi = 0;
            cv::minMaxLoc(planes[k], &lo, &hi);
            const double scale = hi > lo ? 255.0 / (hi - lo) : 1.0;
            cv::convertScaleAbs(planes[k], bytes[k], scale, -lo * scale);
            ++k;
        }
        cv::merge(bytes, 3, merged);
        cv::resize(merged, enlarged, cv::Size(kPictureWidth, kPictureHeight), 0, 0, cv::INTER_NEAREST);
        ++i;
        benchmark::DoNotOptimize(enlarged.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ToolWindows_ZoomOpenCv)->Unit(benchmark::kMicrosecond);

void HistogramOpenCv(benchmark::State& state, bool color)
{
    CalcHistPlanes(state, BenchImages(color).Source, kHistoBins, 0, kHistoRange);
}

void ToolWindows_HistogramMonoOpenCv(benchmark::State& state)
{
    HistogramOpenCv(state, false);
}
void ToolWindows_HistogramColourOpenCv(benchmark::State& state)
{
    HistogramOpenCv(state, true);
}
BENCHMARK(ToolWindows_HistogramMonoOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToolWindows_HistogramColourOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
