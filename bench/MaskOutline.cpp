/*
 * Times collecting and drawing a mask outline and shrinking a display bitmap, each beside an
 * OpenCV or Qt counterpart on the same input. The large inputs are function-level statics, built
 * on first use and fetched before the timed loop, so building them is never measured. They are
 * handed to the benchmarks to be read only, since a change made by one would alter what the next
 * one measures.
 */
#include "base/image/TAMask.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/drawing/TPolyDrawer.h"
#include "documents/view/ThumbnailGeometry.h"
#include "documents/view/uMaskProcess.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QVector>

#include <cstdint>
#include <random>
#include <vector>

#ifdef ORVETICA_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// The image window's mask outline and thumbnail beside their peers:
// - collecting the border pixels of a 6000 x 4000 mask holding a large
//   ellipse beside OpenCV's erosion by the 3 x 3 cross and the comparison
//   that leaves the border (one thread for both);
// - drawing 100 000 border points as the outline's dashes (both passes at
//   1:1) beside QPainter::drawLines of the same segments on the same image;
// - the 600-pixel thumbnail copy of an 8000 x 6000 display bitmap beside
//   cv::resize with INTER_NEAREST.

namespace {

constexpr int32_t kMaskW = 6000;
constexpr int32_t kMaskH = 4000;

const ov::TAMask& LargeBlob()
{
    static ov::TAMask mask;
    // Allocation doubles as the mark that the mask is built, so later calls return at once.
    if (mask.IsAllocated()) return mask;
    mask.SetSize(kMaskW, kMaskH);
    mask.Allocate();
    mask.FillEllipse(500, 400, 5500, 3600, ov::TAMask::kFull, true);
    return mask;
}

void BM_OutlineCollect(benchmark::State& state)
{
    const ov::TAMask& mask = LargeBlob();
    ov::TEdgePoints points;
    for (auto _ : state) {
        points.Collect(mask);
        benchmark::DoNotOptimize(points.Count);
    }
    state.counters["points"] = points.Count;
}
BENCHMARK(BM_OutlineCollect)->Unit(benchmark::kMillisecond);

// 100 000 border points scattered over a 2000 x 1500 view.
const ov::TEdgePoints& ScatteredPoints()
{
    static ov::TEdgePoints points;
    if (points.Count > 0) return points;
    // The fixed seed gives the same points on every run. Positions are drawn independently, so a
    // point may occur twice.
    std::mt19937 random(7);
    for (int32_t i = 0; i < 100000; ++i)
        points.Add(static_cast<int32_t>(random() % 2000), static_cast<int32_t>(random() % 1500), 1);
    return points;
}

void BM_OutlineDraw(benchmark::State& state)
{
    const ov::TEdgePoints& points = ScatteredPoints();
    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(0x808080);
    ov::vcl::TCanvas canvas(image);
    ov::TCanvasPolyTarget target(canvas);
    ov::TPolyDrawer batch(target);
    ov::TEdgeTracer tracer;
    for (auto _ : state) {
        // The pen colour has to be set before each Draw: pass 0 lays the white dashes, pass 1 the
        // black ones.
        canvas.Pen.Color = 0xFFFFFF;
        tracer.Pass = 0;
        tracer.Draw(points, batch, 0, 1499, 2000);
        canvas.Pen.Color = 0x000000;
        tracer.Pass = 1;
        tracer.Draw(points, batch, 0, 1499, 2000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OutlineDraw)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawLines(benchmark::State& state)
{
    const ov::TEdgePoints& points = ScatteredPoints();
    // Points are sorted by colour before the loop, so the loop times painting alone.
    QVector<QLine> white;
    QVector<QLine> black;
    for (int32_t i = 0; i < points.Count; ++i) {
        const ov::TBPoint& p = points.Items[static_cast<size_t>(i)];
        // Turns the point's Y upside down: 0 lands on the bottom row 1499 and 1499 on row 0. Each
        // segment covers its pixel and the right-hand neighbour; at X = 1999 the end falls outside
        // the image and is clipped.
        const int32_t y = 1499 - p.Y;
        (ov::TEdgeTracer::PassOf(p.X, p.Y, 0) == 0 ? white : black).push_back(QLine(p.X, y, p.X + 1, y));
    }
    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(0x808080);
    for (auto _ : state) {
        // Created per pass, so its setup and teardown are timed too. It must be gone before the
        // next pass, as an image takes only one active painter.
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.drawLines(white);
        painter.setPen(Qt::black);
        painter.drawLines(black);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QPainterDrawLines)->Unit(benchmark::kMillisecond);

ov::vcl::TBitmap& LargeBitmap()
{
    static ov::vcl::TBitmap bitmap(8000, 6000, ov::vcl::TPixelFormat::pf32bit);
    // The bitmap has its full size from construction, so a separate flag has to tell whether the
    // pixels are written.
    static bool filled = false;
    if (!filled) {
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                row[x] = static_cast<uint32_t>(x * 31 + y * 17);
        }
        filled = true;
    }
    return bitmap;
}

void BM_ThumbnailCopy(benchmark::State& state)
{
    const ov::vcl::TBitmap& source = LargeBitmap();
    // The OpenCV entry takes its size from the same function, so both write equally large
    // thumbnails.
    const ov::TThumbExtent size = ov::ReducedThumbExtent(source.Width(), source.Height());
    ov::vcl::TBitmap thumb(size.Width, size.Height, ov::vcl::TPixelFormat::pf32bit);
    for (auto _ : state) {
        ov::StretchNearest32(source, thumb);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThumbnailCopy)->Unit(benchmark::kMicrosecond);

#ifdef ORVETICA_BENCH_OPENCV
void BM_OpenCvErodeCompare(benchmark::State& state)
{
    const TOpenCvThreads single(false);
    const ov::TAMask& mask = LargeBlob();
    // The const_cast only satisfies the Mat constructor, which takes a non-const pointer; the mask
    // is read, never written.
    const cv::Mat m(kMaskH, kMaskW, CV_16U, const_cast<uint16_t*>(mask.Data()));
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    cv::Mat eroded;
    cv::Mat border;
    for (auto _ : state) {
        // The cross gives each pixel the minimum of itself and its four edge neighbours. A 65535
        // pixel beside a 0 becomes 0, differs from the mask and is marked 255; an interior one
        // stays equal and gets 0. The constant 0 outside makes selected pixels on the mask's edge
        // count as border.
        cv::erode(m, eroded, cross, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::compare(m, eroded, border, cv::CMP_NE);
        benchmark::DoNotOptimize(border.data);
    }
}
BENCHMARK(BM_OpenCvErodeCompare)->Unit(benchmark::kMillisecond);

void BM_OpenCvResizeNearest(benchmark::State& state)
{
    const TOpenCvThreads single(false);
    const ov::vcl::TBitmap& source = LargeBitmap();
    // Relies on ScanLine(0) starting Height() consecutive top-down rows of Width() * 4 bytes,
    // 32000 here, because no row step is passed.
    const cv::Mat m(source.Height(), source.Width(), CV_8UC4, const_cast<uint8_t*>(source.ScanLine(0)));
    const ov::TThumbExtent size = ov::ReducedThumbExtent(source.Width(), source.Height());
    cv::Mat thumb;
    for (auto _ : state) {
        cv::resize(m, thumb, cv::Size(size.Width, size.Height), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(thumb.data);
    }
}
BENCHMARK(BM_OpenCvResizeNearest)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
