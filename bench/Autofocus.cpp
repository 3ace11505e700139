/*
 * Times two stages of a focus scan on a synthetic frame, 2 x 2 binning and the focus value of the
 * binned result, with OpenCV and SEP as peers. The full frame and its binned copy are built once
 * and shared as constants; work that changes or gives away pixels starts from a copy. The runs of
 * the program's own code set the thread switch, pin the processors and only then ask for the
 * thread count.
 */
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"
#include "devicewindows/TAutofocusEngine.h"

#include "BenchSupport.h"
#include "SyntheticStars.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#ifdef ORVETICA_BENCH_SEP
#include "SepExtraction.h"
#endif

// The full-frame autofocus's work on each frame of its scan: the camera's
// 24-megapixel frame taken and binned 2 x 2 (BinnedFrame) with 1 and 2
// threads beside OpenCV's area resize by 2 of the same frame, and the focus
// value of the binned frame (star detection, measurement and the median
// sharpness) beside SEP's background and extraction of it. The two-thread
// runs pin the process to two processors, so that the parallel-for takes two
// participants.

namespace {

constexpr int32_t kFrameWidth = 6000;
constexpr int32_t kFrameHeight = 4000;
constexpr int32_t kFrameStars = 400;
constexpr int32_t kBinning = 2;

const ov::TAImage& CameraFrame()
{
    static const auto frame = [] {
        auto image = std::make_unique<ov::TAImage>();
        const std::vector<ov::test::TTrueStar> stars = ov::test::RandomStars(
            kFrameStars, kFrameWidth, kFrameHeight, 30.0, 5000.0, 500000.0, 2.0, 3.5, 29);
        ov::test::MakeField(*image, kFrameWidth, kFrameHeight, stars, ov::test::NoisySky(800.0, 6.0, 7));
        return image;
    }();
    return *frame;
}

const ov::TAImage& BinnedCameraFrame()
{
    static const auto binned = [] {
        auto copy = std::make_unique<ov::TAImage>();
        // BinnedFrame takes ownership of the image it is given, so the shared camera frame has to
        // be copied first.
        CameraFrame().CopyTo(*copy);
        return ov::BinnedFrame(std::move(copy), kBinning);
    }();
    return *binned;
}

void BM_TakeBinnedImage(benchmark::State& state)
{
    const int32_t threads = static_cast<int32_t>(state.range(0));
    const ov::TAImage& frame = CameraFrame();
    TThreadSwitch multithreading(threads > 1);
    TPinnedProcessors pinned(threads);
    // If the switch and the pinning did not yield the requested count, the run ends with an error
    // instead of reporting a time under the wrong thread number.
    if (ov::ThreadCount() != threads) {
        state.SkipWithError("cannot run with that many threads here");
        return;
    }
    for (auto _ : state) {
        // The camera hands over a new frame each time; making it is not timed.
        state.PauseTiming();
        auto taken = std::make_unique<ov::TAImage>();
        frame.CopyTo(*taken);
        state.ResumeTiming();
        std::unique_ptr<ov::TAImage> binned = ov::BinnedFrame(std::move(taken), kBinning);
        benchmark::DoNotOptimize(binned->Main->Data);
        // Releasing the result is kept out of the timing, like making the input.
        state.PauseTiming();
        binned.reset();
        state.ResumeTiming();
    }
    // Counts the input frame, not the binned one: 6000 x 4000 floats are 96,000,000 bytes a
    // repeat.
    state.SetBytesProcessed(state.iterations() * int64_t{kFrameWidth} * kFrameHeight *
                            static_cast<int64_t>(sizeof(float)));
}
// Wall-clock time is used because the main thread's processor time would leave out the work of a
// second thread.
BENCHMARK(BM_TakeBinnedImage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ORVETICA_BENCH_OPENCV

void BM_OpenCvResizeArea(benchmark::State& state)
{
    const int32_t threads = static_cast<int32_t>(state.range(0));
    ov::TAImage frame;
    CameraFrame().CopyTo(frame);
    TOpenCvThreads openCvThreads(false);
    // Set after the guard above, so that this count is the one in force during the loop.
    cv::setNumThreads(threads);
    TPinnedProcessors pinned(threads);
    const cv::Mat source = WrapPlane(*frame.Main);
    for (auto _ : state) {
        // Declared inside the loop, so that each repeat allocates its 3000 x 2000 result, as
        // BinnedFrame also returns a new image.
        cv::Mat target;
        cv::resize(source, target, cv::Size(kFrameWidth / kBinning, kFrameHeight / kBinning), 0.0, 0.0,
                   cv::INTER_AREA);
        benchmark::DoNotOptimize(target.data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFrameWidth} * kFrameHeight *
                            static_cast<int64_t>(sizeof(float)));
}
BENCHMARK(BM_OpenCvResizeArea)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

void BM_FocusValue(benchmark::State& state)
{
    const int32_t threads = static_cast<int32_t>(state.range(0));
    const ov::TAImage& binned = BinnedCameraFrame();
    TThreadSwitch multithreading(threads > 1);
    TPinnedProcessors pinned(threads);
    if (ov::ThreadCount() != threads) {
        state.SkipWithError("cannot run with that many threads here");
        return;
    }
    ov::TStarList stars;
    int32_t value = 0;
    for (auto _ : state) {
        value = ov::FocusValue(binned, stars, 3, 1, 7);
        benchmark::DoNotOptimize(value);
    }
    // Both counters show the last repeat; they let runs with different thread counts be compared
    // for equal results.
    state.counters["value"] = value;
    state.counters["stars"] = stars.Count();
}
BENCHMARK(BM_FocusValue)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ORVETICA_BENCH_SEP

void BM_SepOnBinnedFrame(benchmark::State& state)
{
    const ov::TBWImage& plane = *BinnedCameraFrame().Main;
    const std::vector<float> original(plane.Data, plane.Data + plane.Count);
    // Sets the size of SEP's internal pixel buffer for the whole process; extraction fails with an
    // error when the buffer overflows.
    sep_set_extract_pixstack(5000000);
    int32_t found = 0;
    for (auto _ : state) {
        // The helper gets a fresh working copy, so each repeat starts from the same pixels. The
        // copy is part of the measured time.
        std::vector<float> data = original;
        sep_image im = ov::bench::SepImage(data, plane.Width, plane.Height);
        const char* error = nullptr;
        sep_catalog* catalog = ov::bench::SepBackgroundAndExtract(data, im, error);
        // A null catalogue means failure, with the reason in error. Otherwise the count must be
        // read before the catalogue is freed.
        if (catalog == nullptr) {
            state.SkipWithError(error);
            return;
        }
        found = catalog->nobj;
        sep_catalog_free(catalog);
    }
    state.counters["stars"] = found;
}
BENCHMARK(BM_SepOnBinnedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
