/*
 * Times drawing a bitmap into a screen-sized buffer at fixed zooms by several routes, and halving
 * a bitmap beside copying it. The registrations at the end give the drawing benchmarks a scene
 * index, a scale and a method number, which they read back by position. They then take the scene's
 * bitmap and draw it from the same middle offsets into a buffer of their own. Source bitmaps are
 * filled on first request and shared until the program ends, so a benchmark must not write to
 * them. Drawing rates count screen pixels; the halving and the copy count source bytes.
 */
#include "BenchSupport.h"

#include "documents/view/ViewportBlit.h"
#include "ui/LibBitmap.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#if defined(ORVETICA_BENCH_PIXMAN)
#include <pixman.h>
#endif

// The image viewport's zoomed blit of the display bitmap into a paint box's
// screen buffer, beside QPainter::drawImage (fast and smooth transforms) and
// pixman (nearest, bilinear and, zoomed out, a box convolution, the peer of
// the area average) in the same run. Two scenes: an 8000 x 6000 bitmap into
// a 1600 x 1000 paint box, and a 6000 x 4000 one into 1920 x 1080. Zooms are
// scales in 1/960: 240 (25 %), 960 (100 %), 7680 (800 %). The viewport at 25
// % normally draws from the half-size bitmap (PaintBitmap), which is also
// measured; its average runs on one thread and, as the program runs it, on
// all. The peers run on one thread.
//
// HalveBitmap32 of the 8000 x 6000 bitmap runs beside a memcpy of the same
// bytes.

namespace {

struct TScene
{
    int32_t SourceW;
    int32_t SourceH;
    int32_t ViewW;
    int32_t ViewH;
};

// The first benchmark argument indexes this table, so a new scene must also be added to the
// argument loops below. At scale 240 the first scene's view spans 6400 x 4000 bitmap pixels and
// fits inside; the second's spans 7680 x 4320, more than its bitmap has.
constexpr TScene kScenes[] = {{8000, 6000, 1600, 1000}, {6000, 4000, 1920, 1080}};

// Makes a scene's bitmap on first request and keeps it, about 192 MB for scene 0 (8000 x 6000 x 4
// bytes). Callers ask before their timed loops, so the fill is not measured. The map has no lock,
// so calls must not overlap.
const ov::vcl::TBitmap& Source(int scene)
{
    static std::map<int, std::unique_ptr<ov::vcl::TBitmap>> bitmaps;
    // A new key yields a null pointer, which marks the bitmap as not made yet. The reference
    // points into the map, so assigning through it is what keeps the bitmap for the next call.
    std::unique_ptr<ov::vcl::TBitmap>& b = bitmaps[scene];
    if (!b) {
        const TScene& s = kScenes[scene];
        b = std::make_unique<ov::vcl::TBitmap>(s.SourceW, s.SourceH, ov::vcl::TPixelFormat::pf32bit);
        uint32_t state = 12345;
        for (int32_t y = 0; y < s.SourceH; ++y) {
            uint32_t* row = b->Pixels32FromBottom(y);
            for (int32_t x = 0; x < s.SourceW; ++x) {
                // A linear congruential generator that relies on unsigned wraparound modulo 2^32;
                // the fixed seed gives the same pixels in every run. The shift drops the low bits,
                // which repeat soonest, and leaves 24 colour bits under a zero top byte.
                state = state * 1664525u + 1013904223u;
                row[x] = state >> 8;
            }
        }
    }
    return *b;
}

const ov::vcl::TBitmap& HalfSource(int scene)
{
    static std::map<int, std::unique_ptr<ov::vcl::TBitmap>> bitmaps;
    std::unique_ptr<ov::vcl::TBitmap>& b = bitmaps[scene];
    if (!b) {
        const ov::vcl::TBitmap& full = Source(scene);
        b = std::make_unique<ov::vcl::TBitmap>(full.Width() / 2, full.Height() / 2,
                                               ov::vcl::TPixelFormat::pf32bit);
        // The same call that BM_HalveBitmap32 times, done here once per scene: 8000 x 6000 becomes
        // 4000 x 3000.
        ov::HalveBitmap32(*b, full);
    }
    return *b;
}

// The view's offsets: the middle of the bitmap.
std::pair<int32_t, int32_t> Offsets(const TScene& s, int32_t scale)
{
    // Bitmap pixels the view covers at this scale. Scene 0 at 240: 1600 * 960 / 240 = 6400 wide,
    // so the left offset is (8000 - 6400) / 2 = 800. Where the view is wider or higher than the
    // bitmap the difference is negative and the offset is held at 0.
    const int64_t spanW = int64_t{s.ViewW} * 960 / scale;
    const int64_t spanH = int64_t{s.ViewH} * 960 / scale;
    return {static_cast<int32_t>(std::max<int64_t>(0, (s.SourceW - spanW) / 2)),
            static_cast<int32_t>(std::max<int64_t>(0, (s.SourceH - spanH) / 2))};
}

void Report(benchmark::State& state, const TScene& s)
{
    // Screen pixels, not bitmap pixels, so a rate means the same at every zoom.
    state.SetItemsProcessed(state.iterations() * int64_t{s.ViewW} * s.ViewH);
}

// Third argument of BM_ViewportBlit. The numeric value appears in the benchmark's name, so
// reordering the values breaks comparison with saved results.
enum TKernel
{
    kNearest,
    kAverage,
    kAverageAllThreads,
    kHalfBitmap,
    kHalfBitmapAllThreads,
};

void BM_ViewportBlit(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    const auto scale = static_cast<int32_t>(state.range(1));
    const auto kernel = static_cast<TKernel>(state.range(2));
    const TScene& s = kScenes[scene];
    const bool half = kernel == kHalfBitmap || kernel == kHalfBitmapAllThreads;
    // Must stay alive until the timed loop is over, hence a named local and not a temporary.
    TThreadSwitch threads(kernel == kAverageAllThreads || kernel == kHalfBitmapAllThreads);
    const ov::vcl::TBitmap& source = half ? HalfSource(scene) : Source(scene);
    std::vector<uint32_t> screen(static_cast<size_t>(s.ViewW) * s.ViewH);
    ov::TBlitTarget target{screen.data(), s.ViewW, s.ViewW, s.ViewH, 0xFF000000u};
    const auto [ox, oy] = Offsets(s, scale);
    const ov::TBlitSampling sampling =
        kernel == kNearest ? ov::TBlitSampling::Nearest : ov::TBlitSampling::AreaAverage;
    for (auto _ : state) {
        // The half-size bitmap needs half the offsets and twice the scale to show the same area.
        // For scene 0 at 240, offset 800 becomes 400 and scale 480 covers 3200 half-size pixels,
        // which are the same 6400 full-size ones.
        if (half)
            ov::BlitZoomed(source, ox / 2, oy / 2, 2 * scale, sampling, target, 0, 0, s.ViewW, s.ViewH);
        else
            ov::BlitZoomed(source, ox, oy, scale, sampling, target, 0, 0, s.ViewW, s.ViewH);
        benchmark::DoNotOptimize(screen.data());
    }
    Report(state, s);
}

void BM_QPainterDrawImage(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    const auto scale = static_cast<int32_t>(state.range(1));
    const bool smooth = state.range(2) != 0;
    const TScene& s = kScenes[scene];
    const ov::vcl::TBitmap& source = Source(scene);
    // Wraps the bitmap's memory without copying it, so the bitmap must outlive the image; the
    // cache in Source sees to that.
    const QImage image(source.ScanLine(0), source.Width(), source.Height(), source.BytesPerRow(),
                       QImage::Format_RGB32);
    QImage screen(s.ViewW, s.ViewH, QImage::Format_RGB32);
    const auto [ox, oy] = Offsets(s, scale);
    // Kept in floating point and not clipped to the bitmap, so the scale stays exact even where
    // the view reaches past the bitmap's edge.
    const QRectF from(ox, oy, s.ViewW * 960.0 / scale, s.ViewH * 960.0 / scale);
    for (auto _ : state) {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        // Source mode overwrites the screen instead of blending with what the previous iteration
        // left there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, s.ViewW, s.ViewH), image, from);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    Report(state, s);
}

#if defined(ORVETICA_BENCH_PIXMAN)
enum TPixmanFilter
{
    kPixmanNearest,
    kPixmanBilinear,
    kPixmanBox,
};

void BM_Pixman(benchmark::State& state)
{
    const int scene = static_cast<int>(state.range(0));
    const auto scale = static_cast<int32_t>(state.range(1));
    const auto filter = static_cast<TPixmanFilter>(state.range(2));
    const TScene& s = kScenes[scene];
    const ov::vcl::TBitmap& source = Source(scene);
    // Pixman takes a writable pointer and a stride in bytes. The cast is sound because this image
    // is only ever the source of the composite, and the bits stay owned by the bitmap.
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, source.Width(), source.Height(),
        reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(source.ScanLine(0))), source.BytesPerRow());
    std::vector<uint32_t> screen(static_cast<size_t>(s.ViewW) * s.ViewH);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, s.ViewW, s.ViewH, screen.data(), s.ViewW * 4);
    const auto [ox, oy] = Offsets(s, scale);
    // Screen to bitmap: scale by 960 / scale, then move to the offsets.
    pixman_transform_t transform;
    // Bitmap pixels per screen pixel: 4 at scale 240, 1 at 960 and 0.125 at 7680, all exact in
    // pixman's 16.16 fixed point.
    const double inverse = 960.0 / scale;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(inverse), pixman_double_to_fixed(inverse));
    transform.matrix[0][2] = pixman_int_to_fixed(ox);
    transform.matrix[1][2] = pixman_int_to_fixed(oy);
    pixman_image_set_transform(src, &transform);
    pixman_fixed_t* params = nullptr;
    int nParams = 0;
    switch (filter) {
    case kPixmanNearest:
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        break;
    case kPixmanBilinear:
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        break;
    case kPixmanBox:
        // The box is as wide as one screen pixel's footprint, 4 x 4 bitmap pixels at scale 240,
        // and the impulse treats bitmap pixels as points. One subsample bit per axis gives two
        // filter phases.
        params = pixman_filter_create_separable_convolution(
            &nParams, pixman_double_to_fixed(inverse), pixman_double_to_fixed(inverse), PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, nParams);
        break;
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.ViewW, s.ViewH);
        benchmark::DoNotOptimize(screen.data());
    }
    // The filter table comes from malloc and belongs to the caller; the image holds its own copy.
    // For the other two filters the pointer is still null, which free accepts.
    free(params);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    Report(state, s);
}
#endif

void BM_HalveBitmap32(benchmark::State& state)
{
    const ov::vcl::TBitmap& source = Source(0);
    // Allocated once outside the loop, so only the halving is timed.
    ov::vcl::TBitmap half(source.Width() / 2, source.Height() / 2, ov::vcl::TPixelFormat::pf32bit);
    for (auto _ : state) {
        ov::HalveBitmap32(half, source);
        benchmark::DoNotOptimize(half.ScanLine(0));
    }
    // Counts the bytes read, not the quarter as many written, to match BM_MemcpyBitmap.
    state.SetBytesProcessed(state.iterations() * int64_t{source.BytesPerRow()} * source.Height());
}

void BM_MemcpyBitmap(benchmark::State& state)
{
    const ov::vcl::TBitmap& source = Source(0);
    // One copy of the whole block counts on the rows lying one after another from ScanLine(0).
    const size_t bytes = static_cast<size_t>(source.BytesPerRow()) * static_cast<size_t>(source.Height());
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), source.ScanLine(0), bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// Registers every scene, scale and kernel combination: two kernels give 2 x 3 x 2 = 12 runs. The
// order inside Args must match the state.range indices in the benchmarks.
void Zooms(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> kernels)
{
    for (int64_t scene : {0, 1})
        for (int64_t scale : {240, 960, 7680})
            for (int64_t kernel : kernels)
                b->Args({scene, scale, kernel});
}

} // namespace

BENCHMARK(BM_ViewportBlit)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int64_t scene : {0, 1}) {
            for (int64_t scale : {960, 7680})
                b->Args({scene, scale, kNearest});
            // The averaging and half-size kernels run only when zoomed out; at 960 and 7680 just
            // the nearest kernel is registered. That makes 7 runs per scene.
            for (int64_t kernel :
                 {kNearest, kAverage, kAverageAllThreads, kHalfBitmap, kHalfBitmapAllThreads})
                b->Args({scene, 240, kernel});
        }
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawImage)
    ->Apply([](benchmark::internal::Benchmark* b) {
        Zooms(b, {0, 1});
    })
    ->Unit(benchmark::kMillisecond);
#if defined(ORVETICA_BENCH_PIXMAN)
BENCHMARK(BM_Pixman)
    ->Apply([](benchmark::internal::Benchmark* b) {
        Zooms(b, {kPixmanNearest, kPixmanBilinear});
        // The box filter is added by hand because Zooms would also run it at 100 % and 800 %.
        b->Args({0, 240, kPixmanBox});
        b->Args({1, 240, kPixmanBox});
    })
    ->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_HalveBitmap32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBitmap)->Unit(benchmark::kMillisecond);
