/*
 * Times ov::CopyFloats with the platform's fast-move switch on and off, std::memcpy as the
 * yardstick, and ov::LerpFloats. The two copy entries go through CopyWith, which sets the switch
 * for its run and puts the old value back. Buffers are allocated and filled before the loop, so
 * only the float work is timed.
 */
#include "base/FloatMoves.h"
#include "platform/Processor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Row- and plane-sized float copies: the string move and the plain move of
// CopyFloats against std::memcpy on the same buffers.

namespace {

void CopyWith(benchmark::State& state, bool fastMove)
{
    const int64_t count = state.range(0);
    std::vector<float> src(count, 1.0f), dst(count);
    // The switch outlives this run, so without the restore after the loop the next benchmark would
    // inherit this setting.
    const bool saved = ov::platform::UseFastMove();
    ov::platform::SetFastMove(fastMove);
    for (auto _ : state) {
        ov::CopyFloats(dst.data(), src.data(), count);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    ov::platform::SetFastMove(saved);
    state.SetBytesProcessed(state.iterations() * count * static_cast<int64_t>(sizeof(float)));
}

void BM_CopyFloatsStringMove(benchmark::State& state)
{
    CopyWith(state, true);
}
void BM_CopyFloatsPlainMove(benchmark::State& state)
{
    CopyWith(state, false);
}

void BM_Memcpy(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<float> src(count, 1.0f), dst(count);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), count * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * count * static_cast<int64_t>(sizeof(float)));
}

void BM_LerpFloats(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<float> a(count, 3.0f), b(count, 1.0f), dst(count);
    for (auto _ : state) {
        ov::LerpFloats(dst.data(), a.data(), b.data(), 0.25f, count);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Counts two reads and one write per element, 4096 * 3 * 4 = 49152 bytes a pass, while the
    // copies count a moved byte once, so the two rates do not compare directly.
    state.SetBytesProcessed(state.iterations() * count * 3 * static_cast<int64_t>(sizeof(float)));
}

// 4096 floats: one row of a large image (in cache); 16 Mi floats: a whole
// plane (memory bound).
BENCHMARK(BM_CopyFloatsStringMove)->Arg(4096)->Arg(1 << 24);
BENCHMARK(BM_CopyFloatsPlainMove)->Arg(4096)->Arg(1 << 24);
BENCHMARK(BM_Memcpy)->Arg(4096)->Arg(1 << 24);
BENCHMARK(BM_LerpFloats)->Arg(4096)->Arg(1 << 24);

} // namespace
