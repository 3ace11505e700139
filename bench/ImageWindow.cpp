#include "BenchMainForm.h"
#include "BenchSupport.h"

#include "documents/view/ImaPanel.h"

#include <benchmark/benchmark.h>

// The image window's full redraw after a change of pixels or display: the
// render of a 6000 x 4000 colour image into the display bitmap (RenderImage,
// on every processor) and the blit at the zoom that fits a 1600 x 1000
// window (RedrawPanel), beside a memcpy of the three planes and of the
// display bitmap in the same run, the memory-bandwidth floor of the same
// bytes.

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

using TScene = ov::bench::TBenchImageScene;

TScene& Scene()
{
    static TScene* scene = new TScene;
    return *scene;
}

void BM_RenderAndRedraw(benchmark::State& state)
{
    TScene& scene = Scene();
    for (auto _ : state) {
        scene.Child->RenderImage();
        benchmark::DoNotOptimize(scene.Child->ImPanel->PBox->Buffer().constBits());
    }
    state.counters["zoom%"] = scene.Child->ImPanel->GetZoomPercent();
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4 * 4);
}

void BM_RedrawOnly(benchmark::State& state)
{
    TScene& scene = Scene();
    for (auto _ : state) {
        scene.Child->RedrawPanel();
        benchmark::DoNotOptimize(scene.Child->ImPanel->PBox->Buffer().constBits());
    }
}

// The planes and the display bitmap copied once: the bytes the render reads
// and writes.
void BM_MemcpyPlanesAndBitmap(benchmark::State& state)
{
    // Three planes and the display bitmap, a plane's size.
    MemcpyFloats(state, 4 * int64_t{kWidth} * kHeight);
}

} // namespace

BENCHMARK(BM_RenderAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyPlanesAndBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
