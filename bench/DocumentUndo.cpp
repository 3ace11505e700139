#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>

// The undo level an operation prepares on a 6000 x 4000 colour image, once
// the level's storage exists (the steady state of repeated operations with
// one undo level), beside the memcpy of the same three planes. Every plane
// allocation after the warm-up is counted through the allocation gate; there
// should be none.

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

std::atomic<int64_t> gPlaneAllocations{0};

bool CountAllocation(int64_t)
{
    gPlaneAllocations.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void BM_PrepareUndoColour(benchmark::State& state)
{
    ov::ResetGlobalOptions();
    ov::GlobalOptions.Misc.UndoLevels64 = 1;
    std::unique_ptr<ov::TAstroDocument> doc = ov::TAstroDocument::CreateBlank(kWidth, kHeight, true, true);
    doc->Image->Fill(1.0f);
    doc->PrepareUndo();
    doc->PrepareUndo();
    gPlaneAllocations = 0;
    ov::TBWImage::SetAllocationGate(&CountAllocation);
    for (auto _ : state) {
        doc->PrepareUndo();
        benchmark::DoNotOptimize(doc->UndoList.Newest()->Main->Data);
        benchmark::ClobberMemory();
    }
    ov::TBWImage::SetAllocationGate(nullptr);
    state.counters["plane_allocations"] = static_cast<double>(gPlaneAllocations.load());
    state.SetBytesProcessed(state.iterations() * int64_t{3} * kWidth * kHeight * int64_t{sizeof(float)});
}
BENCHMARK(BM_PrepareUndoColour)->Unit(benchmark::kMillisecond);

void BM_MemcpyThreePlanes(benchmark::State& state)
{
    MemcpyFloats(state, int64_t{3} * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyThreePlanes)->Unit(benchmark::kMillisecond);

} // namespace
