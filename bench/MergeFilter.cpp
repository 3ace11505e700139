#include "base/image/PasteAndMerge.h"
#include "base/image/TBWImage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

// The "Divide" merge of two 4096 x 4096 planes (MergeFilterBW: B's mean as
// the norm, then t * norm / u row by row over the parallel-for) beside
// OpenCV's cv::divide with the same scale and std::memcpy of one plane. Bytes
// processed count one plane per pass for every entry so that the rates
// compare directly. Argument: multithreading (OpenCV's threads) on 1, off 0.

namespace {

ov::TBWImage& Operand(uint32_t seed)
{
    static ov::TBWImage planes[2];
    static bool ready[2] = {false, false};
    const size_t k = seed == 1 ? 0 : 1;
    if (!ready[k]) {
        planes[k].SetSize(kBenchSide, kBenchSide);
        FillRandom(planes[k], seed);
        ready[k] = true;
    }
    return planes[k];
}

void BM_Memcpy(benchmark::State& state)
{
    MemcpyFloats(state, kBenchCount);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergeFilterDivide(benchmark::State& state)
{
    const TThreadSwitch threads(state.range(0) != 0);
    ov::TBWImage dest;
    dest.SetSize(kBenchSide, kBenchSide);
    const ov::TBWImage& a = Operand(1);
    const ov::TBWImage& b = Operand(2);
    for (auto _ : state) {
        ov::MergeFilterBW(dest, a, b, ov::kMergeDivide, true, true, true, true, 0, 0, 0, 0);
        benchmark::DoNotOptimize(dest.Data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBenchCount * 4);
}
BENCHMARK(BM_MergeFilterDivide)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)
void BM_CvDivide(benchmark::State& state)
{
    const TOpenCvThreads threads(state.range(0) != 0);
    const cv::Mat a = WrapPlane(Operand(1));
    const cv::Mat b = WrapPlane(Operand(2));
    cv::Mat dest(kBenchSide, kBenchSide, CV_32F);
    for (auto _ : state) {
        // The same work as the merge: B's mean, then the scaled quotient.
        const double norm = cv::mean(b)[0];
        cv::divide(a, b, dest, norm);
        benchmark::DoNotOptimize(dest.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBenchCount * 4);
}
BENCHMARK(BM_CvDivide)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
