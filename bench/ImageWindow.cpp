#include "BenchMainForm.h"
#include "BenchSupport.h"

#include "app/IMainForm.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

// The image window's full redraw after a change of pixels or display: the
// render of a 6000 x 4000 colour image into the display bitmap (RenderImage,
// on every processor) and the blit at the zoom that fits a 1600 x 1000
// window (RedrawPanel), beside a memcpy of the three planes and of the
// display bitmap in the same run, the memory-bandwidth floor of the same
// bytes.

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

struct TScene
{
    TScene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        area = std::make_unique<QMdiArea>();
        area->resize(1700, 1100);
        area->show();
        ov::SetApplicationMainForm(&mainForm);
        ov::InstallMainChildFactory(*area);
        auto document = ov::TAstroDocument::CreateBlank(kWidth, kHeight, true, true);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(0.0f, 65535.0f);
        for (ov::TBWImage* plane :
             {document->Image->Red.get(), document->Image->Main.get(), document->Image->Blue.get()})
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    plane->SetPixel(x, y, value(random));
        document->CreateView(0, true);
        Document = document.release();
        Document->SetDisplayRange(1000.0f, 60000.0f, 0);
        Document->ShowView();
        Child = dynamic_cast<ov::TMainChild*>(Document->View);
    }

    int argc = 1;
    char arg0[6] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMdiArea> area;
    ov::bench::TBenchMainForm mainForm{1600, 1000};
    ov::TAstroDocument* Document = nullptr;
    ov::TMainChild* Child = nullptr;
};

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
    const size_t planeBytes = size_t{kWidth} * kHeight * sizeof(float);
    std::vector<char> source(planeBytes * 4, 1);
    std::vector<char> target(planeBytes * 4, 0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

} // namespace

BENCHMARK(BM_RenderAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyPlanesAndBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
