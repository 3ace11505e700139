#include "imaging/Distortion.h"
#include "base/ParallelFor.h"
#include "base/geometry/TPoly2D.h"
#include "base/image/TAImage.h"
#include "imaging/CometFilters.h"
#include "imaging/Coregistration.h"
#include "imaging/Mosaic.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The resampling maps on a 4096 x 4096 float plane beside OpenCV: the
// quadratic and the full (cubic) polynomial pair and the SIP correction
// beside remap with the same map made once outside the timing (ours are
// computed on the fly), the affine path and the coregistration beside
// warpAffine, Larson-Sekanina beside two remaps and an addWeighted. The
// coordinate mosaic of two 4096 x 4096 images is set beside the same sky
// projections alone, the comet profile and the CMY 2x2 synthesis of a
// 6000 x 4000 frame beside memcpy of their output. OpenCV weighs in steps of
// 1/32 pixel, so only the times compare. The last argument is 0 for one
// thread, 1 for all (the multithreading switch, and OpenCV's own count).

namespace {

constexpr int32_t kSide = kBenchSide;

ov::TAImage& Source()
{
    return BenchImages(false).Source;
}

ov::TAImage& Dest()
{
    return BenchImages(false).Dest;
}

void CountPlane(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * kBenchCount * static_cast<int64_t>(sizeof(float)));
}

// A gentle distortion of every order over the whole frame.
void BenchPair(bool cubic, ov::TPoly2D& px, ov::TPoly2D& py)
{
    px.Init(kSide, cubic);
    py.Init(kSide, cubic);
    px.c0 = 0.001;
    px.cx = 0.999;
    px.cy = 0.002;
    px.cxx = 0.0004;
    px.cyy = -0.0003;
    px.cxy = 0.0002;
    py.c0 = -0.001;
    py.cx = -0.002;
    py.cy = 1.001;
    py.cxx = -0.0002;
    py.cyy = 0.0005;
    py.cxy = -0.0004;
    if (cubic) {
        px.cxxx = 0.0003;
        px.cxyy = 0.0002;
        py.cyyy = 0.0003;
        py.cxxy = 0.0002;
    }
}

// The affine pair: a turn by about 1.2 degrees and a shift.
void AffinePair(ov::TPoly2D& px, ov::TPoly2D& py)
{
    px.Init(kSide, false);
    py.Init(kSide, false);
    px.SetLinear(0.9998, 0.021, 0.0013);
    py.SetLinear(-0.021, 0.9998, -0.0021);
}

// The affine pair as the coregistration takes it.
ov::TAffineMap AffineMap()
{
    ov::TPoly2D px, py;
    AffinePair(px, py);
    ov::TAffineMap m;
    ov::Poly2DToAffine(px, py, m.Xx, m.Xy, m.X0, m.Yx, m.Yy, m.Y0);
    return m;
}

// A solution of the frame with SIP terms of a wide-field camera.
ov::TWcsSolution SipSolution()
{
    ov::TWcsSolution w;
    w.InitDefault(kSide, kSide);
    w.CD11 = -1.1e-5;
    w.CD22 = 0.9e-5;
    w.UpdateDerived();
    w.HasSip = true;
    w.A.Coef[4] = 2e-7;   // u^2
    w.A.Coef[3] = -1e-7;  // uv
    w.A.Coef[8] = 1e-11;  // u^3
    w.B.Coef[5] = 1.5e-7; // v^2
    w.B.Coef[7] = 1e-11;  // u v^2
    return w;
}

// Larson-Sekanina's centre, shift and angle.
constexpr double kCometX = 2050.3;
constexpr double kCometY = 1990.7;
constexpr double kLarSekShift = 3.0;
constexpr double kLarSekAngle = 12.0;

// The shared images, made and their pages mapped before anything is timed.
void WarmImages()
{
    static const bool warm = [] {
        Source();
        Dest().Main->Fill(0.0f);
        return true;
    }();
    (void)warm;
}

void BM_Memcpy(benchmark::State& state)
{
    WarmImages();
    MemcpyFloats(state, kBenchCount);
}

// Arguments: 0 affine, 1 quadratic, 2 full; all threads.
void BM_DistorFilter(benchmark::State& state)
{
    WarmImages();
    const TThreadSwitch threads(state.range(1) != 0);
    ov::TPoly2D px, py;
    if (state.range(0) == 0)
        AffinePair(px, py);
    else
        BenchPair(state.range(0) == 2, px, py);
    for (auto _ : state) {
        ov::DistorFilterBW(*Dest().Main, *Source().Main, px, py, true);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_Coregister(benchmark::State& state)
{
    WarmImages();
    const TThreadSwitch threads(state.range(0) != 0);
    const ov::TAffineMap m = AffineMap();
    for (auto _ : state) {
        ov::CoregisterBW(*Dest().Main, *Source().Main, m.Xx, m.Xy, m.Yx, m.Yy, m.X0, m.Y0);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_CorrectDistortion(benchmark::State& state)
{
    WarmImages();
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TAImage& dest = Dest();
    const ov::TWcsSolution sip = SipSolution();
    for (auto _ : state) {
        dest.HasWcs = true;
        dest.Wcs = sip;
        dest.CorrectDistortion(&Source());
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_LarSek(benchmark::State& state)
{
    WarmImages();
    const TThreadSwitch threads(state.range(0) != 0);
    for (auto _ : state) {
        ov::LarSekFilterBW(*Dest().Main, *Source().Main, kCometX, kCometY, kLarSekShift, kLarSekAngle, false,
                           true);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// Two images of the frame's size, the second shifted by a quarter, and the
// canvas that holds both.
struct TMosaicScene
{
    ov::TAImage A, B, Canvas;
    TMosaicScene()
    {
        for (ov::TAImage* image : {&A, &B}) {
            image->Resize(kSide, kSide, false);
            FillRandom(*image->Main, 7);
            image->HasWcs = true;
            image->Wcs.InitDefault(kSide, kSide);
        }
        B.Wcs.CRPIX1 -= kSide / 4;
        int32_t w, h, ox, oy;
        A.MosaicExtent(B, w, h, ox, oy);
        Canvas.Resize(w, h, false);
        Canvas.HasWcs = true;
        Canvas.Wcs = A.Wcs;
        Canvas.Wcs.CRPIX1 += ox;
        Canvas.Wcs.CRPIX2 += oy;
    }
};

TMosaicScene& MosaicScene()
{
    static TMosaicScene scene;
    return scene;
}

void CountCanvas(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(MosaicScene().Canvas.PixelCount()) *
                            static_cast<int64_t>(sizeof(float)));
}

void BM_MixMosaicCoord(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TMosaicScene& s = MosaicScene();
    const std::array<const ov::TAImage*, 2> images{&s.A, &s.B};
    const std::array<double, 2> gains{1.0, 1.0}, offsets{0.0, 0.0};
    for (auto _ : state) {
        ov::MixMosaicCoord(s.Canvas, images, gains, offsets, 2, 64, 64);
        benchmark::ClobberMemory();
    }
    CountCanvas(state);
}

// The sky projections of the coordinate mosaic alone, rows over the same
// threads: canvas pixel to sky, sky to each image.
void BM_MosaicProjectionsOnly(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    TMosaicScene& s = MosaicScene();
    const int32_t w = s.Canvas.Width();
    const int32_t h = s.Canvas.Height();
    for (auto _ : state) {
        std::atomic<int64_t> total{0};
        ov::TSyncCounter counter(ov::ThreadCount());
        ov::TSyncCounter::ParCall(counter, [&] {
            double sum = 0.0;
            for (int32_t y = counter.NextIndex(); y < h; y = counter.NextIndex())
                for (int32_t x = 0; x < w; ++x) {
                    double ra, dec, ax, ay, bx, by;
                    s.Canvas.PixelToSky(x, y, ra, dec);
                    s.A.SkyToPixel(ra, dec, ax, ay);
                    s.B.SkyToPixel(ra, dec, bx, by);
                    sum += ax + by;
                }
            total += static_cast<int64_t>(sum);
        });
        benchmark::DoNotOptimize(total.load());
    }
    CountCanvas(state);
}

// The comet profile (ring medians, divided) of radius 1800 on a 6000 x 4000 frame.
void BM_CometProfile(benchmark::State& state)
{
    static ov::TBWImage dest;
    ov::TBWImage& frame = RawSkyFrame();
    dest.SetSize(frame.Width, frame.Height);
    dest.Fill(0.0f); // its pages mapped before the timing
    for (auto _ : state) {
        ov::CometProfileFilterBW(dest, frame, 3000.0, 2000.0, 1800.0, true, true, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.Count) *
                            static_cast<int64_t>(sizeof(float)));
}

void BM_CometProfileMemcpy(benchmark::State& state)
{
    MemcpyFloats(state, int64_t{kRawSkyWidth} * kRawSkyHeight);
}

void BM_DemosaicCmy2x2(benchmark::State& state)
{
    static ov::TAImage dest;
    ov::TBWImage& frame = RawSkyFrame();
    dest.Resize(frame.Width, frame.Height, true);
    dest.Fill(0.0f); // its pages mapped before the timing
    for (auto _ : state) {
        dest.Fill(0.0f);
        dest.DemosaicCmy(frame, 0.5, 0, 0, false, false, false, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 3 * static_cast<int64_t>(frame.Count) *
                            static_cast<int64_t>(sizeof(float)));
}

void BM_DemosaicCmyMemcpy(benchmark::State& state)
{
    MemcpyFloats(state, 3 * int64_t{kRawSkyWidth} * kRawSkyHeight);
}

void ThreadArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t all : {0, 1})
        b->Args({all});
}

void DistorArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t kind : {0, 1, 2})
        for (const int64_t all : {0, 1})
            b->Args({kind, all});
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DistorFilter)->Apply(DistorArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Coregister)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorrectDistortion)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LarSek)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MixMosaicCoord)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MosaicProjectionsOnly)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CometProfile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CometProfileMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemosaicCmy2x2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemosaicCmyMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

// A map of destination pixels to source positions, as OpenCV's remap takes it.
struct TRemapMaps
{
    cv::Mat X = cv::Mat(kSide, kSide, CV_32F);
    cv::Mat Y = cv::Mat(kSide, kSide, CV_32F);
};

// Arguments as BM_DistorFilter's, 3 for the SIP correction.
const TRemapMaps& MapsOf(int64_t kind)
{
    static std::array<TRemapMaps, 4> maps;
    static std::array<bool, 4> made{};
    if (!made[kind]) {
        made[kind] = true;
        ov::TPoly2D px, py;
        if (kind == 0)
            AffinePair(px, py);
        else
            BenchPair(kind == 2, px, py);
        const ov::TWcsSolution sip = SipSolution();
        ov::TWcsSolution linear = sip;
        linear.ClearSip();
        linear.MakeSquareCD();
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                double sx, sy;
                if (kind == 3) {
                    double ra, dec;
                    linear.PixelToSky(x, y, ra, dec);
                    sip.SkyToPixel(ra, dec, sx, sy);
                } else {
                    sx = px.Denormalize(px.Eval(px.Normalize(x), py.Normalize(y)));
                    sy = py.Denormalize(py.Eval(px.Normalize(x), py.Normalize(y)));
                }
                maps[kind].X.at<float>(y, x) = static_cast<float>(sx);
                maps[kind].Y.at<float>(y, x) = static_cast<float>(sy);
            }
    }
    return maps[kind];
}

// Arguments: map kind (0 affine, 1 quadratic, 2 full, 3 SIP); all threads.
void BM_OpenCvRemap(benchmark::State& state)
{
    WarmImages();
    const TOpenCvThreads threads(state.range(1) != 0);
    const TRemapMaps& maps = MapsOf(state.range(0));
    const cv::Mat source = WrapPlane(*Source().Main);
    cv::Mat dest = WrapPlane(*Dest().Main);
    for (auto _ : state) {
        cv::remap(source, dest, maps.X, maps.Y, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void BM_OpenCvWarpAffine(benchmark::State& state)
{
    WarmImages();
    const TOpenCvThreads threads(state.range(0) != 0);
    const ov::TAffineMap a = AffineMap();
    const cv::Mat source = WrapPlane(*Source().Main);
    cv::Mat dest = WrapPlane(*Dest().Main);
    const cv::Mat m = (cv::Mat_<double>(2, 3) << a.Xx, a.Xy, a.X0, a.Yx, a.Yy, a.Y0);
    for (auto _ : state) {
        cv::warpAffine(source, dest, m, dest.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

// Larson-Sekanina as two remaps with maps made once and their weighted sum.
void BM_OpenCvLarSek(benchmark::State& state)
{
    WarmImages();
    const TOpenCvThreads threads(state.range(0) != 0);
    static TRemapMaps first, second;
    static bool made = false;
    if (!made) {
        made = true;
        const double c = std::cos(kLarSekAngle * std::numbers::pi / 180);
        const double s = std::sin(kLarSekAngle * std::numbers::pi / 180);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const double dx = x - kCometX, dy = y - kCometY;
                const double f = kLarSekShift / std::max(std::hypot(dx, dy), 1.0) + 1.0;
                const double u = dx * f, v = dy * f;
                first.X.at<float>(y, x) = static_cast<float>(kCometX + u * c + v * s);
                first.Y.at<float>(y, x) = static_cast<float>(kCometY - u * s + v * c);
                second.X.at<float>(y, x) = static_cast<float>(kCometX + u * c - v * s);
                second.Y.at<float>(y, x) = static_cast<float>(kCometY + u * s + v * c);
            }
    }
    const cv::Mat source = WrapPlane(*Source().Main);
    cv::Mat dest = WrapPlane(*Dest().Main);
    // Made before the timing, as the remaps would on their first pass.
    cv::Mat a(dest.size(), CV_32F), b(dest.size(), CV_32F);
    for (auto _ : state) {
        cv::remap(source, a, first.X, first.Y, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::remap(source, b, second.X, second.Y, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::addWeighted(a, -1.0, b, -1.0, 0.0, dest);
        benchmark::ClobberMemory();
    }
    CountPlane(state);
}

void RemapArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t kind : {0, 1, 2, 3})
        for (const int64_t all : {0, 1})
            b->Args({kind, all});
}

BENCHMARK(BM_OpenCvRemap)->Apply(RemapArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvWarpAffine)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvLarSek)->Apply(ThreadArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
