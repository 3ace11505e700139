#include "BenchMainForm.h"
#include "BenchSupport.h"

#include "app/mainwindow/TVisuManager.h"

#include <benchmark/benchmark.h>

// One step of a display-bar drag on a 6000 x 4000 colour image in a window
// that fits it into 1600 x 1000: the new threshold (Drag), the document's
// display range and the window's render (SetDisplayRange, UpdateDisplay),
// beside a memcpy of the three planes and of the display bitmap in the same
// run, the memory-bandwidth floor of the same bytes.

namespace {

constexpr int32_t kVisuWidth = ov::bench::TBenchImageScene::kWidth;
constexpr int32_t kVisuHeight = ov::bench::TBenchImageScene::kHeight;

struct TVisuScene : ov::bench::TBenchImageScene
{
    TVisuScene()
    {
        Bar.SetSize(26, 600, 0xF0F0F0);
        Bar.LoadFromImage(Document->Image.get());
    }

    ov::TVisuManager Bar;
};

TVisuScene& VisuScene()
{
    static TVisuScene* scene = new TVisuScene;
    return *scene;
}

void BM_DisplayBarDragStep(benchmark::State& state)
{
    TVisuScene& scene = VisuScene();
    ov::TVisuManager& bar = scene.Bar;
    const int32_t centre = bar.Bitmap.Height - 1 - static_cast<int32_t>(bar.WhitePosition) - 10;
    bar.Press(false, false, 0, centre, false, scene.Document);
    int32_t step = 0;
    for (auto _ : state) {
        // Up and down by a few pixels, so every step changes the threshold.
        bar.Drag(centre + (++step % 8) - 4, scene.Document);
        benchmark::DoNotOptimize(scene.Document->DisplayHigh());
    }
    bar.EndDrag();
}

void BM_MemcpyPlanesAndBitmapFloor(benchmark::State& state)
{
    // Three planes and the display bitmap, a plane's size.
    MemcpyFloats(state, 4 * int64_t{kVisuWidth} * kVisuHeight);
}

} // namespace

BENCHMARK(BM_DisplayBarDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyPlanesAndBitmapFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
