#include "base/geometry/TAlignMatrix.h"
#include "documents/drawing/TImg32.h"
#include "documents/view/ViewportBlit.h"
#include "tools/BlinkFrames.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// The full-screen blink's two costs: preparing five 4096 x 3072 frames
// with affine alignments and tints (once per change), beside OpenCV's
// warpAffine (CV_8UC4, bilinear, one thread) with the same matrices; and a
// tick's blit of a 1920 x 1080 view beside memcpy of its bytes.

namespace {

constexpr int32_t kBlinkW = 4096;
constexpr int32_t kBlinkH = 3072;
constexpr int32_t kBlinkFrames = 5;

std::vector<ov::vcl::TBitmap>& BlinkBitmaps()
{
    static std::vector<ov::vcl::TBitmap> bitmaps = [] {
        std::vector<ov::vcl::TBitmap> made;
        for (int32_t f = 0; f < kBlinkFrames; ++f) {
            made.emplace_back(kBlinkW, kBlinkH, ov::vcl::TPixelFormat::pf32bit);
            for (int32_t y = 0; y < kBlinkH; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(made.back().ScanLine(y));
                for (int32_t x = 0; x < kBlinkW; ++x)
                    row[x] = static_cast<uint32_t>((x * 7 + y * 3 + f * 11) & 0xFF) * 0x010101u;
            }
        }
        return made;
    }();
    return bitmaps;
}

// Frame i turned by 0.1 i degrees, scaled by 1 + 0.001 i and shifted.
ov::TAlignMatrix BlinkMatrix(int32_t i)
{
    ov::TAlignMatrix m;
    m.SetRotation(0.1 * i * std::numbers::pi / 180.0, 3.5 * i, -2.25 * i, kBlinkW, kBlinkH);
    m.ZoomAboutCenter(0.001 * i, kBlinkW, kBlinkH);
    return m;
}

void BM_BlinkPrepareFrames(benchmark::State& state)
{
    std::vector<ov::vcl::TBitmap>& bitmaps = BlinkBitmaps();
    ov::TImg32 frame(true);
    ov::TImg32 work(false);
    ov::TBlinkFrameLook look;
    look.FalseColors = true;
    look.Sse = state.range(0) != 0;
    for (auto _ : state)
        for (int32_t i = 0; i < kBlinkFrames; ++i)
            ov::PrepareBlinkFrame(bitmaps[static_cast<size_t>(i)], i, kBlinkFrames, BlinkMatrix(i), kBlinkW,
                                  kBlinkH, look, frame, work);
    state.SetLabel(look.Sse ? "vector path" : "plain path");
}
BENCHMARK(BM_BlinkPrepareFrames)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_OPENCV)
void BM_BlinkWarpAffineOpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    std::vector<ov::vcl::TBitmap>& bitmaps = BlinkBitmaps();
    cv::Mat out(kBlinkH, kBlinkW, CV_8UC4);
    for (auto _ : state)
        for (int32_t i = 1; i < kBlinkFrames; ++i) {
            ov::vcl::TBitmap& b = bitmaps[static_cast<size_t>(i)];
            const cv::Mat in(kBlinkH, kBlinkW, CV_8UC4, b.ScanLine(0),
                             static_cast<size_t>(b.ScanLine(1) - b.ScanLine(0)));
            ov::TAlignMatrix m = BlinkMatrix(i);
            m.Invert();
            const cv::Matx23f inverse(static_cast<float>(m.A11), static_cast<float>(m.A12),
                                      static_cast<float>(m.TX), static_cast<float>(m.A21),
                                      static_cast<float>(m.A22), static_cast<float>(m.TY));
            cv::warpAffine(in, out, inverse, out.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_CONSTANT);
            benchmark::DoNotOptimize(out.data);
        }
    state.SetLabel("peer, frames 1-4, one thread");
}
BENCHMARK(BM_BlinkWarpAffineOpenCV)->Unit(benchmark::kMillisecond);
#endif

constexpr int32_t kViewW = 1920;
constexpr int32_t kViewH = 1080;

void BM_BlinkTickBlit(benchmark::State& state)
{
    const ov::vcl::TBitmap& source = BlinkBitmaps()[1];
    std::vector<uint32_t> screen(static_cast<size_t>(kViewW) * kViewH);
    ov::TBlitTarget target;
    target.Pixels = screen.data();
    target.Stride = kViewW;
    target.Width = kViewW;
    target.Height = kViewH;
    target.OrMask = 0xFF000000u;
    for (auto _ : state) {
        ov::BlitZoomed(source, 1000, 1000, 960, ov::TBlitSampling::Nearest, target, 0, 0, kViewW, kViewH);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kViewW} * kViewH * 4);
}
BENCHMARK(BM_BlinkTickBlit)->Unit(benchmark::kMicrosecond);

void BM_BlinkTickMemcpy(benchmark::State& state)
{
    const ov::vcl::TBitmap& source = BlinkBitmaps()[1];
    std::vector<uint32_t> screen(static_cast<size_t>(kViewW) * kViewH);
    for (auto _ : state) {
        for (int32_t y = 0; y < kViewH; ++y)
            std::memcpy(screen.data() + static_cast<size_t>(y) * kViewW,
                        reinterpret_cast<const uint32_t*>(source.ScanLine(1000 + y)) + 1000, kViewW * 4);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kViewW} * kViewH * 4);
    state.SetLabel("peer: the bytes alone");
}
BENCHMARK(BM_BlinkTickMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
