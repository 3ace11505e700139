#include "base/image/TAImage.h"
#include "dialogs/ConvKernel.h"
#include "dialogs/DeconvLoops.h"
#include "imaging/TConvMesh.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// Ten iterations of the three iterative deconvolutions with the Gaussian
// kernel of sigma 0.8 on a 2048 x 2048 mono image and a 1024 x 1024 colour
// image, all threads, beside the same loops written with OpenCV (filter2D
// with BORDER_REFLECT_101, divide, multiply, log, exp; its own threads). The
// observed image is a random field of 100 .. 65635; each iteration of the
// benchmark starts again from it. The first argument is the side, the second
// 1 for colour. A coma Richardson-Lucy iteration (two mesh convolutions) is
// counted in pixel x kernel item products beside memcpy of the four planes
// it touches. Times are wall-clock.

namespace {

constexpr int32_t kDeconvIterations = 10;

struct TQuietSink final : ov::IDeconvSink
{
    void ProcessMessages() override {}
    void SetGaugeMax(int32_t) override {}
    void SetGauge(int32_t) override {}
    void Redraw() override {}
    void ShowHourglass() override {}
};

void FillObserved(ov::TBWImage& p, uint32_t seed)
{
    FillRandom(p, seed);
    p.MultiplyAdd(1.0, 100.0);
}

// The observed image of Side (colour when asked), made once per shape.
ov::TAImage& Observed(int32_t side, bool colour)
{
    static std::unique_ptr<ov::TAImage> images[2][2];
    std::unique_ptr<ov::TAImage>& image = images[side == 2048 ? 1 : 0][colour ? 1 : 0];
    if (!image) {
        image = std::make_unique<ov::TAImage>();
        image->Resize(side, side, colour);
        image->FloatData = true;
        FillObserved(*image->Main, 1);
        if (colour) {
            FillObserved(*image->Red, 2);
            FillObserved(*image->Blue, 3);
        }
        ov::SetGaussKernel(0.8);
    }
    return *image;
}

void CountDeconvPixels(benchmark::State& state, const ov::TAImage& image)
{
    state.SetItemsProcessed(state.iterations() * image.SampleCount() * kDeconvIterations);
}

void RunOwnLoop(benchmark::State& state, ov::TDeconvMethod method)
{
    const TThreadSwitch on(true);
    ov::TAImage& observed = Observed(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    ov::TAImage estimate;
    observed.CopyTo(estimate);
    ov::TDeconvSettings settings;
    settings.Method = method;
    settings.Iterations = kDeconvIterations;
    settings.Redraw = false;
    TQuietSink sink;
    const std::atomic<bool> stop{false};
    const ov::TDeconvConvolve convolve = ov::ConstantKernelConvolve();
    for (auto _ : state) {
        observed.CopyPixelsTo(estimate);
        ov::RunDeconvolution(estimate, observed, settings, convolve, sink, stop);
    }
    CountDeconvPixels(state, observed);
}

void BM_Deconv_RichardsonLucy(benchmark::State& state)
{
    RunOwnLoop(state, ov::TDeconvMethod::RichardsonLucy);
}
void BM_Deconv_MaxEntropy(benchmark::State& state)
{
    RunOwnLoop(state, ov::TDeconvMethod::MaxEntropy);
}
void BM_Deconv_VanCittert(benchmark::State& state)
{
    RunOwnLoop(state, ov::TDeconvMethod::VanCittert);
}
BENCHMARK(BM_Deconv_RichardsonLucy)
    ->Args({2048, 0})
    ->Args({1024, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deconv_MaxEntropy)
    ->Args({2048, 0})
    ->Args({1024, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deconv_VanCittert)
    ->Args({2048, 0})
    ->Args({1024, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One Richardson-Lucy iteration with the coma mesh on the 2048 x 2048 image.
void BM_Deconv_ComaRichardsonLucyIteration(benchmark::State& state)
{
    const TThreadSwitch on(true);
    ov::TAImage& observed = Observed(2048, false);
    ov::TAImage estimate;
    observed.CopyTo(estimate);
    ov::TConvMesh mesh;
    mesh.Build(2048, 2048, 25.0, 30.0 * 2048 / 7500.0, 0.5);
    ov::TDeconvSettings settings;
    settings.Iterations = 1;
    settings.Redraw = false;
    TQuietSink sink;
    const std::atomic<bool> stop{false};
    const ov::TDeconvConvolve convolve = ov::MeshConvolve(mesh);
    for (auto _ : state) {
        observed.CopyPixelsTo(estimate);
        ov::RunDeconvolution(estimate, observed, settings, convolve, sink, stop);
    }
    int64_t items = 0;
    for (int32_t y = 0; y < 2048; ++y)
        for (int32_t x = 0; x < 2048; ++x)
            items += mesh.CellFor(x, y).Count;
    // Two mesh convolutions an iteration.
    state.SetItemsProcessed(state.iterations() * 2 * items);
    state.counters["ns_per_pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2048.0 * 2048.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Deconv_ComaRichardsonLucyIteration)->UseRealTime()->Unit(benchmark::kMillisecond);

// The four planes (estimate, model, correction, observed) of a 2048 x 2048
// iteration, copied once each.
void BM_Deconv_MemcpyFourPlanes(benchmark::State& state)
{
    MemcpyFloats(state, int64_t{4} * 2048 * 2048);
}
BENCHMARK(BM_Deconv_MemcpyFourPlanes)->UseRealTime()->Unit(benchmark::kMillisecond);

#if defined(ORVETICA_BENCH_OPENCV)

// The grid as OpenCV's correlation kernel (rows in memory order, as the
// planes are), normalised, and turned by 180 degrees.
cv::Mat DeconvKernel(bool turned)
{
    const ov::TKernelStore& store = ov::KernelStore();
    const ov::TConvGrid& grid = turned ? store.TurnedKernel : store.CurrentKernel;
    cv::Mat k(15, 15, CV_32F);
    double sum = 0.0;
    for (float v : grid)
        sum += v;
    for (int32_t r = 0; r < 15; ++r)
        for (int32_t c = 0; c < 15; ++c)
            k.at<float>(r, c) = static_cast<float>(grid[r * 15 + c] / sum);
    return k;
}

void CvConvolve(const cv::Mat& src, cv::Mat& dst, const cv::Mat& k)
{
    cv::filter2D(src, dst, CV_32F, k, cv::Point(7, 7), 0.0, cv::BORDER_REFLECT_101);
}

void CvRichardsonLucy(const cv::Mat& g, cv::Mat& f, const cv::Mat& k, const cv::Mat& kt, cv::Mat& c,
                      cv::Mat& d)
{
    cv::Mat gFloor = cv::max(g, 1e-6);
    for (int32_t i = 0; i < kDeconvIterations; ++i) {
        CvConvolve(f, c, k);
        cv::max(c, 1e-6, c);
        cv::divide(gFloor, c, c);
        CvConvolve(c, d, kt);
        cv::multiply(f, d, f);
    }
}

void CvMaxEntropy(const cv::Mat& g, cv::Mat& f, const cv::Mat& k, const cv::Mat& kt, cv::Mat& c, cv::Mat& d)
{
    const double s = cv::sum(g)[0];
    f.setTo(1.0 / s);
    d.setTo(0.0);
    for (int32_t i = 0; i < kDeconvIterations; ++i) {
        CvConvolve(f, c, k);
        cv::max(c, 1e-9, c);
        cv::divide(g, c, c);
        cv::max(c, 1e-9, c);
        cv::log(c, c);
        d += c;
        CvConvolve(d, f, kt);
        cv::min(f, 40.0, f);
        cv::exp(f, f);
        f *= s / cv::sum(f)[0];
    }
}

void CvVanCittert(const cv::Mat& g, cv::Mat& f, const cv::Mat& k, const cv::Mat&, cv::Mat& c, cv::Mat&)
{
    for (int32_t i = 0; i < kDeconvIterations; ++i) {
        CvConvolve(f, c, k);
        cv::addWeighted(f, 1.0, g, 0.125, 0.0, f);
        cv::addWeighted(f, 1.0, c, -0.125, 0.0, f);
    }
}

using TCvLoop = void (*)(const cv::Mat&, cv::Mat&, const cv::Mat&, const cv::Mat&, cv::Mat&, cv::Mat&);

void RunOpenCvLoop(benchmark::State& state, TCvLoop loop)
{
    const TOpenCvThreads threads(true);
    ov::TAImage& observed = Observed(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    const cv::Mat k = DeconvKernel(false), kt = DeconvKernel(true);
    std::vector<ov::TBWImage*> planes{observed.Main.get()};
    if (observed.IsColor()) planes = {observed.Main.get(), observed.Red.get(), observed.Blue.get()};
    const int32_t side = observed.Width();
    cv::Mat f(side, side, CV_32F), c(side, side, CV_32F), d(side, side, CV_32F);
    for (auto _ : state) {
        for (ov::TBWImage* p : planes) {
            const cv::Mat g = WrapPlane(*p);
            g.copyTo(f);
            loop(g, f, k, kt, c, d);
        }
        benchmark::DoNotOptimize(f.data);
    }
    CountDeconvPixels(state, observed);
}

void BM_Deconv_OpenCvRichardsonLucy(benchmark::State& state)
{
    RunOpenCvLoop(state, CvRichardsonLucy);
}
void BM_Deconv_OpenCvMaxEntropy(benchmark::State& state)
{
    RunOpenCvLoop(state, CvMaxEntropy);
}
void BM_Deconv_OpenCvVanCittert(benchmark::State& state)
{
    RunOpenCvLoop(state, CvVanCittert);
}
BENCHMARK(BM_Deconv_OpenCvRichardsonLucy)
    ->Args({2048, 0})
    ->Args({1024, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deconv_OpenCvMaxEntropy)
    ->Args({2048, 0})
    ->Args({1024, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deconv_OpenCvVanCittert)
    ->Args({2048, 0})
    ->Args({1024, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#endif

} // namespace
