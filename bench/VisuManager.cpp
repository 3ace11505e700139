#include "BenchMainForm.h"
#include "BenchSupport.h"

#include "app/mainwindow/TVisuManager.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

// One step of a display-bar drag on a 6000 x 4000 colour image in a window
// that fits it into 1600 x 1000: the new threshold (Drag), the document's
// display range and the window's render (SetDisplayRange, UpdateDisplay),
// beside a memcpy of the three planes and of the display bitmap in the same
// run, the memory-bandwidth floor of the same bytes.

namespace {

constexpr int32_t kVisuWidth = 6000;
constexpr int32_t kVisuHeight = 4000;

struct TVisuScene
{
    TVisuScene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        area = std::make_unique<QMdiArea>();
        area->resize(1700, 1100);
        area->show();
        ov::SetApplicationMainForm(&mainForm);
        ov::InstallMainChildFactory(*area);
        auto document = ov::TAstroDocument::CreateBlank(kVisuWidth, kVisuHeight, true, true);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(0.0f, 65535.0f);
        for (ov::TBWImage* plane :
             {document->Image->Red.get(), document->Image->Main.get(), document->Image->Blue.get()})
            for (int32_t y = 0; y < kVisuHeight; ++y)
                for (int32_t x = 0; x < kVisuWidth; ++x)
                    plane->SetPixel(x, y, value(random));
        document->Image->UpdateMinMax();
        document->CreateView(0, true);
        Document = document.release();
        Document->SetDisplayRange(1000.0f, 60000.0f, 0);
        Document->ShowView();
        Bar.SetSize(26, 600, 0xF0F0F0);
        Bar.LoadFromImage(Document->Image.get());
    }

    int argc = 1;
    char arg0[6] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMdiArea> area;
    ov::bench::TBenchMainForm mainForm;
    ov::TAstroDocument* Document = nullptr;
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
    const size_t planeBytes = size_t{kVisuWidth} * kVisuHeight * sizeof(float);
    std::vector<char> source(planeBytes * 4, 1);
    std::vector<char> target(planeBytes * 4, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

} // namespace

BENCHMARK(BM_DisplayBarDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyPlanesAndBitmapFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
