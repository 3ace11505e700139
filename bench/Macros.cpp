/*
 * Times a three-step macro played from slot 1 against the same routines and plane copies issued by
 * hand. Both benchmarks fill their images from the same seeds and do their setup before installing
 * the allocation gate, so the shared counter covers only the timed loops. Each takes the gate off
 * again before dividing the count by the iterations.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/MacroSlots.h"
#include "documents/uAstroDoc.h"
#include "imaging/GaussFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

// A three-step macro (Gauss sigma 2, multiply by 1.1, add 100) played on a
// 6000 x 4000 colour image, beside the same three routines called directly
// plus the copies of the planes that playing makes: the backup, one undo
// level per step and the backup into the newest level. What remains between
// the two is the macro's own cost (history entries, status, range, Assign).

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
// Sets the undo depth in one benchmark and the size of the levels array in the other; the steps
// added to the slot and the literal indices 0 to 2 must agree with it.
constexpr int32_t kSteps = 3;
constexpr int64_t kPlaneCount = int64_t{kWidth} * kHeight;

void FillColour(ov::TAImage& image)
{
    FillRandom(*image.Main, 1);
    FillRandom(*image.Red, 2);
    FillRandom(*image.Blue, 3);
}

std::atomic<int64_t> gMacroPlaneAllocations{0};

bool CountMacroAllocation(int64_t)
{
    // Each call adds one whatever its argument, so the total is a number of calls, not of bytes.
    // Relaxed order is enough because no other data depends on the counter.
    gMacroPlaneAllocations.fetch_add(1, std::memory_order_relaxed);
    return true;
}

std::unique_ptr<ov::TIPFilter> MacroStep(int32_t code, double p1, double p2)
{
    auto step = std::make_unique<ov::TIPFilter>(code);
    // Clear comes first so that it cannot undo the two parameters set after it.
    step->Clear();
    step->SetParam(1, p1);
    step->SetParam(2, p2);
    return step;
}

void BM_PlayMacroThreeSteps(benchmark::State& state)
{
    ov::ResetGlobalOptions();
    // Has to follow ResetGlobalOptions, which would otherwise overwrite it.
    ov::GlobalOptions.Misc.UndoLevels64 = kSteps;
    ov::CreateMacroSlots();
    ov::TMacroSlot& slot = *ov::MacroSlots(1);
    slot.Add(MacroStep(18, 2.0, 100.0));
    slot.Add(MacroStep(2, 1.1, ov::kUnsetParam));
    slot.Add(MacroStep(0, 100.0, ov::kUnsetParam));
    std::unique_ptr<ov::TAstroDocument> document =
        ov::TAstroDocument::CreateBlank(kWidth, kHeight, true, true);
    FillColour(*document->Image);
    // The undo levels' storage exists from here on, as after the first play.
    ov::PlayMacro(document.get(), 1);
    // Zeroed after the untimed play, so that only plays inside the loop are counted.
    gMacroPlaneAllocations = 0;
    ov::TBWImage::SetAllocationGate(&CountMacroAllocation);
    for (auto _ : state) {
        ov::PlayMacro(document.get(), 1);
        benchmark::DoNotOptimize(document->Image->Main->Data);
        benchmark::ClobberMemory();
    }
    ov::TBWImage::SetAllocationGate(nullptr);
    state.counters["plane_allocations"] =
        static_cast<double>(gMacroPlaneAllocations.load()) / static_cast<double>(state.iterations());
    ov::FreeMacroSlots();
    state.SetItemsProcessed(state.iterations() * kPlaneCount);
}
BENCHMARK(BM_PlayMacroThreeSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void CopyPlanes(const ov::TAImage& from, ov::TAImage& to)
{
    // 24,000,000 floats make 96,000,000 bytes per plane. Both images must own all three planes at
    // exactly kWidth x kHeight.
    const size_t bytes = static_cast<size_t>(kPlaneCount) * sizeof(float);
    std::memcpy(to.Main->Data, from.Main->Data, bytes);
    std::memcpy(to.Red->Data, from.Red->Data, bytes);
    std::memcpy(to.Blue->Data, from.Blue->Data, bytes);
}

void BM_RoutinesAndPlaneCopies(benchmark::State& state)
{
    ov::ResetGlobalOptions();
    std::unique_ptr<ov::TAstroDocument> document =
        ov::TAstroDocument::CreateBlank(kWidth, kHeight, true, true);
    ov::TAImage& image = *document->Image;
    FillColour(image);
    std::unique_ptr<ov::TAImage> backup = image.CreateLike(true, false);
    std::array<std::unique_ptr<ov::TAImage>, kSteps> levels;
    for (auto& level : levels)
        level = image.CreateLike(true, false);
    gMacroPlaneAllocations = 0;
    ov::TBWImage::SetAllocationGate(&CountMacroAllocation);
    for (auto _ : state) {
        CopyPlanes(image, *backup);
        // This undo copy is also handed to GaussFilter, so it must be filled before the call.
        CopyPlanes(image, *levels[0]);
        ov::GaussFilter(image, levels[0].get(), 2.0, 0.0);
        CopyPlanes(image, *levels[1]);
        image.MultiplyConstant(1.1);
        CopyPlanes(image, *levels[2]);
        image.AddConstant(100.0);
        // Overwrites the copy made before AddConstant with the starting pixels. It is the fifth
        // three-plane copy of the pass, which brings the copying to 1.44 GB per iteration.
        CopyPlanes(*backup, *levels[2]);
        benchmark::DoNotOptimize(image.Main->Data);
        benchmark::ClobberMemory();
    }
    ov::TBWImage::SetAllocationGate(nullptr);
    state.counters["plane_allocations"] =
        static_cast<double>(gMacroPlaneAllocations.load()) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kPlaneCount);
}
BENCHMARK(BM_RoutinesAndPlaneCopies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace
