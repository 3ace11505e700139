/*
 * Times the drawing of star marks by a real image window against plain QPainter lines. The first
 * benchmark to run builds one shared scene outside its timed loop: the application, a document
 * with random stars, its view, and the list of tick segments. One benchmark then has the window
 * draw its marks into the paint box's buffer, while the other draws the prepared segments into a
 * copy of that buffer. The segments are worked out from the view's own coordinates, so the view
 * must have its zoom before they are computed.
 */
#include "BenchMainForm.h"

#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildOverlays.h"
#include "documents/view/ImaPanel.h"
#include "documents/view/fChild.h"
#include "vcl/TPaintBox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLine>
#include <QMdiArea>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

// The star marks of 10 000 found stars over a 1600 x 1000 image at 1:1 (the
// four ticks of each), drawn by the image window into its paint box's
// buffer, beside QPainter::drawLines of the same segments into an image of
// the same size and format in the same run.

namespace {

constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1000;
constexpr int32_t kStars = 10000;

struct TStarScene
{
    TStarScene() : mainForm(kWidth + 10, kHeight + 10)
    {
        // Has to come before the QApplication, which picks its platform when it is made. The last
        // 0 leaves a platform already set in the environment as it is.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        area = std::make_unique<QMdiArea>();
        area->resize(kWidth + 200, kHeight + 200);
        area->show();
        ov::SetApplicationMainForm(&mainForm);
        ov::InstallMainChildFactory(*area);
        auto document = ov::TAstroDocument::CreateBlank(kWidth, kHeight, false, true);
        // The fixed seed puts the stars at the same places in every run.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(2.0f, kWidth - 3.0f);
        std::uniform_real_distribution<float> y(2.0f, kHeight - 3.0f);
        for (int32_t i = 0; i < kStars; ++i) {
            ov::TStarItem star;
            star.Init(0, 0, 8, 2, 8, 0.0);
            star.Xc = x(random);
            star.Yc = y(random);
            star.X = static_cast<int32_t>(star.Xc);
            star.Y = static_cast<int32_t>(star.Yc);
            // A few matched or selected stars change the pen now and then.
            star.AstroRef = star.HasRADec = i % 50 == 0;
            document->Stars.Add(star);
        }
        document->CreateView(0, false);
        // The document leaves its smart pointer here and is held by the plain pointer from now on.
        Document = document.release();
        Document->SetDisplayRange(0.0f, 1.0f, 0);
        Document->ShowView();
        Child = dynamic_cast<ov::TMainChild*>(Document->View);
        Child->SetPanelZoom(0);
        Child->RedrawPanel();
        // The same segments for the peer.
        const ov::TStarMarkSize size = ov::StarMarkSize(kWidth, 0, 100.0, true);
        for (const ov::TStarItem& star : Document->Stars.Items()) {
            const ov::TPoint p = Child->ImPanel->ImageToScreenF(star.Xc, star.Yc);
            // The signs pick the four diagonals, and each tick runs from offset G to offset T.
            // With the star at (100, 50), G = 4 and T = 8, the signs 1 and -1 give the line from
            // (104, 46) to (108, 42).
            for (const int32_t sx : {-1, 1})
                for (const int32_t sy : {-1, 1})
                    Lines.emplace_back(p.x + sx * size.G, p.y + sy * size.G, p.x + sx * size.T,
                                       p.y + sy * size.T);
        }
    }

    // QApplication keeps referring to argc and argv, so they are members that live as long as it
    // does.
    int argc = 1;
    char arg0[6] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMdiArea> area;
    ov::bench::TBenchMainForm mainForm;
    ov::TAstroDocument* Document = nullptr;
    ov::TMainChild* Child = nullptr;
    std::vector<QLine> Lines;
};

// Built on the first call and never deleted, so no Qt object of the scene is torn down during the
// exit of the process.
TStarScene& StarScene()
{
    static TStarScene* scene = new TStarScene;
    return *scene;
}

void BM_StarMarks(benchmark::State& state)
{
    TStarScene& scene = StarScene();
    for (auto _ : state) {
        scene.Child->DrawStarMarks();
        benchmark::DoNotOptimize(scene.Child->ImPanel->PBox->Buffer().constBits());
    }
    const QImage& buffer = scene.Child->ImPanel->PBox->Buffer();
    state.counters["w"] = buffer.width();
    state.counters["h"] = buffer.height();
    state.counters["segments"] = static_cast<double>(scene.Lines.size());
}

void BM_QPainterDrawLines(benchmark::State& state)
{
    TStarScene& scene = StarScene();
    // A deep copy, so the lines leave the window's buffer alone and no pass pays for detaching
    // shared pixels.
    QImage image = scene.Child->ImPanel->PBox->Buffer().copy();
    for (auto _ : state) {
        QPainter painter(&image);
        // Width 0 is Qt's cosmetic pen, one pixel wide under whatever transform. One pen serves
        // all the segments.
        painter.setPen(QPen(QColor(0x20, 0x90, 0xFF), 0));
        painter.drawLines(scene.Lines.data(), static_cast<int>(scene.Lines.size()));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_StarMarks)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QPainterDrawLines)->Unit(benchmark::kMicrosecond)->UseRealTime();
