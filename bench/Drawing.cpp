#include "BenchSupport.h"

#include "documents/drawing/Img32Shapes.h"
#include "documents/drawing/TImg32.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif
#if defined(ORVETICA_BENCH_PIXMAN)
#include <pixman.h>
#endif
#if defined(ORVETICA_BENCH_CAIRO)
#include <cairo.h>
#endif

// The drawing surface beside its peers, each in one thread:
// - RotateScaleTo (a turn of 0.3 rad at 1.1 source pixels per target pixel,
//   edges held) and AffineTo (the same map, 0 outside) of a 2000 x 2000
//   picture, scalar and SSE, beside pixman's bilinear and nearest transforms
//   of the same map and OpenCV's warpAffine (CV_8UC4, INTER_LINEAR);
// - HalveTo and HalveLinearTo of 4096 x 4096 beside OpenCV's resize
//   (INTER_AREA) and a memcpy of the source's bytes;
// - 5000 rings (TEllipseShape, width 3) and 5000 arrows (TLineShape, width 2)
//   and 100,000 stars (DrawStarByColorIndex) on 2000 x 2000, beside cairo
//   drawing the same figures anti-aliased (stroked circles, stroked lines
//   with filled heads, filled disks of the stars' radii).
// Rates count target pixels, or figures.

namespace {

constexpr int32_t kSide = 2000;
constexpr int32_t kHalveSide = 4096;
constexpr float kAngle = 0.3f;
constexpr float kScale = 1.1f;

ov::TImg32& Picture(int32_t side)
{
    static ov::TImg32 transform(false), halve(false);
    ov::TImg32& s = side == kSide ? transform : halve;
    if (!s.HasPixels()) {
        s.SetSize(side, side);
        FillSurfacePattern(s);
    }
    return s;
}

// The affine map of RotateScaleTo as coefficients of target (j, i).
struct TMap
{
    float A, B, C, D, E, F;
};

TMap RotationMap()
{
    const float s = std::sin(kAngle), c = std::cos(kAngle), m = (kSide - 1) / 2.0f;
    // x = c u + s v + m, y = -s u + c v + m with u = (j - m) k, v = (i - m) k.
    return {
        c * kScale, s * kScale, -s * kScale, c * kScale, m - (c + s) * kScale * m, m - (c - s) * kScale * m};
}

void BM_RotateScaleTo(benchmark::State& state)
{
    const bool sse = state.range(0) != 0;
    const ov::TImg32& source = Picture(kSide);
    ov::TImg32 target(false);
    target.SetSize(kSide, kSide);
    for (auto _ : state) {
        source.RotateScaleTo(target, kAngle, kScale, sse);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_RotateScaleTo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AffineTo(benchmark::State& state)
{
    const bool sse = state.range(0) != 0;
    const ov::TImg32& source = Picture(kSide);
    ov::TImg32 target(false);
    target.SetSize(kSide, kSide);
    const TMap m = RotationMap();
    for (auto _ : state) {
        source.AffineTo(target, m.A, m.B, m.C, m.D, m.E, m.F, sse);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_AffineTo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_PIXMAN)
// Arg(0): 1 bilinear, 0 nearest. Pixel centres lie at half-integers in
// pixman, so the map is shifted by half a pixel on both sides.
void BM_PixmanTransform(benchmark::State& state)
{
    ov::TImg32& source = Picture(kSide);
    std::vector<uint32_t> out(static_cast<size_t>(kSide) * kSide);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, source.Pixels, kSide * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, out.data(), kSide * 4);
    const TMap m = RotationMap();
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(m.A);
    t.matrix[0][1] = pixman_double_to_fixed(m.B);
    t.matrix[0][2] = pixman_double_to_fixed(m.E + 0.5 - 0.5 * (m.A + m.B));
    t.matrix[1][0] = pixman_double_to_fixed(m.C);
    t.matrix[1][1] = pixman_double_to_fixed(m.D);
    t.matrix[1][2] = pixman_double_to_fixed(m.F + 0.5 - 0.5 * (m.C + m.D));
    pixman_image_set_transform(src, &t);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_set_filter(src, state.range(0) != 0 ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_PixmanTransform)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif

#if defined(ORVETICA_BENCH_OPENCV)
void BM_OpenCvWarpAffine(benchmark::State& state)
{
    TOpenCvThreads threads(false);
    ov::TImg32& source = Picture(kSide);
    const cv::Mat src(kSide, kSide, CV_8UC4, source.Pixels);
    cv::Mat dst(kSide, kSide, CV_8UC4);
    const TMap m = RotationMap();
    const cv::Mat map = (cv::Mat_<double>(2, 3) << m.A, m.B, m.E, m.C, m.D, m.F);
    for (auto _ : state) {
        cv::warpAffine(src, dst, map, dst.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_OpenCvWarpAffine)->Unit(benchmark::kMillisecond);
#endif

// Arg(0): 1 in linear light.
void BM_Halve(benchmark::State& state)
{
    const ov::TImg32& source = Picture(kHalveSide);
    ov::TImg32 target(false);
    target.SetSize(kHalveSide / 2, kHalveSide / 2);
    for (auto _ : state) {
        if (state.range(0) != 0)
            source.HalveLinearTo(target);
        else
            source.HalveTo(target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kHalveSide} * kHalveSide * 4);
}
BENCHMARK(BM_Halve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_OPENCV)
void BM_OpenCvResizeArea(benchmark::State& state)
{
    TOpenCvThreads threads(false);
    ov::TImg32& source = Picture(kHalveSide);
    const cv::Mat src(kHalveSide, kHalveSide, CV_8UC4, source.Pixels);
    cv::Mat dst(kHalveSide / 2, kHalveSide / 2, CV_8UC4);
    for (auto _ : state) {
        cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_AREA);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kHalveSide} * kHalveSide * 4);
}
BENCHMARK(BM_OpenCvResizeArea)->Unit(benchmark::kMillisecond);
#endif

void BM_MemcpyHalveSource(benchmark::State& state)
{
    MemcpyFloats(state, int64_t{kHalveSide} * kHalveSide);
}
BENCHMARK(BM_MemcpyHalveSource)->Unit(benchmark::kMillisecond);

// The figures, the same in every run.
struct TFigures
{
    struct TRing
    {
        int32_t X1, Y1, X2, Y2;
    };
    struct TArrow
    {
        int32_t X1, Y1, X2, Y2;
    };
    struct TStar
    {
        int32_t X, Y;
        double Ci, Size;
    };
    std::vector<TRing> Rings;
    std::vector<TArrow> Arrows;
    std::vector<TStar> Stars;

    TFigures()
    {
        std::mt19937 gen(17);
        std::uniform_int_distribution<int32_t> at(0, kSide - 1), extent(20, 200), length(-300, 300);
        std::uniform_real_distribution<double> ci(-0.3, 2.0), size(0.5, 8.0);
        for (int32_t k = 0; k < 5000; ++k) {
            const int32_t x = at(gen), y = at(gen);
            Rings.push_back({x, y, x + extent(gen), y + extent(gen)});
            Arrows.push_back({x, y, x + length(gen), y + length(gen)});
        }
        for (int32_t k = 0; k < 100000; ++k)
            Stars.push_back({at(gen), at(gen), ci(gen), size(gen)});
    }
};

const TFigures& Figures()
{
    static const TFigures figures;
    return figures;
}

ov::TImg32& Canvas()
{
    static ov::TImg32 canvas(false);
    if (!canvas.HasPixels()) canvas.SetSize(kSide, kSide);
    return canvas;
}

void BM_EllipseRings(benchmark::State& state)
{
    ov::TImg32& canvas = Canvas();
    for (auto _ : state) {
        canvas.Fill(0);
        for (const auto& r : Figures().Rings)
            ov::InitEllipseShape(r.X1, r.Y1, r.X2, r.Y2, 0xFFC080, 3, false).Draw(canvas, 0.8f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_EllipseRings)->Unit(benchmark::kMillisecond);

void BM_LineArrows(benchmark::State& state)
{
    ov::TImg32& canvas = Canvas();
    for (auto _ : state) {
        canvas.Fill(0);
        for (const auto& a : Figures().Arrows)
            ov::InitLineShape(a.X1, a.Y1, a.X2, a.Y2, 0x80FFC0, 2).Draw(canvas, 0.8f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_LineArrows)->Unit(benchmark::kMillisecond);

void BM_Stars(benchmark::State& state)
{
    ov::TImg32& canvas = Canvas();
    for (auto _ : state) {
        canvas.Fill(0);
        for (const auto& s : Figures().Stars)
            canvas.DrawStarByColorIndex(s.X, s.Y, s.Ci, s.Size, 128, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Stars)->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_CAIRO)
// A cairo context on the canvas's pixels, cleared to black.
struct TCairo
{
    TCairo()
    {
        ov::TImg32& canvas = Canvas();
        Surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(canvas.Pixels),
                                                      CAIRO_FORMAT_RGB24, kSide, kSide, kSide * 4);
        Context = cairo_create(Surface);
        cairo_set_antialias(Context, CAIRO_ANTIALIAS_DEFAULT);
    }
    ~TCairo()
    {
        cairo_destroy(Context);
        cairo_surface_destroy(Surface);
    }
    TCairo(const TCairo&) = delete;
    TCairo& operator=(const TCairo&) = delete;
    void Clear()
    {
        cairo_set_source_rgb(Context, 0, 0, 0);
        cairo_paint(Context);
    }
    cairo_surface_t* Surface;
    cairo_t* Context;
};

void BM_CairoRings(benchmark::State& state)
{
    TCairo c;
    for (auto _ : state) {
        c.Clear();
        cairo_set_source_rgba(c.Context, 1, 0.75, 0.5, 0.8);
        cairo_set_line_width(c.Context, 3);
        for (const auto& r : Figures().Rings) {
            const double w = r.X2 - r.X1, h = r.Y2 - r.Y1;
            cairo_save(c.Context);
            cairo_translate(c.Context, (r.X1 + r.X2) / 2.0, (r.Y1 + r.Y2) / 2.0);
            cairo_scale(c.Context, w / 2, h / 2);
            cairo_arc(c.Context, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_restore(c.Context);
            cairo_stroke(c.Context);
        }
        cairo_surface_flush(c.Surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CairoRings)->Unit(benchmark::kMillisecond);

void BM_CairoArrows(benchmark::State& state)
{
    TCairo c;
    for (auto _ : state) {
        c.Clear();
        cairo_set_source_rgba(c.Context, 0.5, 1, 0.75, 0.8);
        cairo_set_line_width(c.Context, 2);
        for (const auto& a : Figures().Arrows) {
            const double dx = a.X2 - a.X1, dy = a.Y2 - a.Y1, len = std::hypot(dx, dy) + 1e-12;
            const double ux = dx / len, uy = dy / len, base = std::max(len - 6, 0.0);
            cairo_move_to(c.Context, a.X1, a.Y1);
            cairo_line_to(c.Context, a.X1 + ux * base, a.Y1 + uy * base);
            cairo_stroke(c.Context);
            cairo_move_to(c.Context, a.X2, a.Y2);
            cairo_line_to(c.Context, a.X1 + ux * base - uy * 3.5, a.Y1 + uy * base + ux * 3.5);
            cairo_line_to(c.Context, a.X1 + ux * base + uy * 3.5, a.Y1 + uy * base - ux * 3.5);
            cairo_close_path(c.Context);
            cairo_fill(c.Context);
        }
        cairo_surface_flush(c.Surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CairoArrows)->Unit(benchmark::kMillisecond);

void BM_CairoStars(benchmark::State& state)
{
    TCairo c;
    for (auto _ : state) {
        c.Clear();
        for (const auto& s : Figures().Stars) {
            cairo_set_source_rgb(c.Context, 1, 0.9, 0.8);
            cairo_arc(c.Context, s.X, s.Y, std::max(s.Size * 0.45, 0.5), 0, 2 * std::numbers::pi);
            cairo_fill(c.Context);
        }
        cairo_surface_flush(c.Surface);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CairoStars)->Unit(benchmark::kMillisecond);
#endif

} // namespace
