#include "documents/uAstroDoc.h"
#include "tools/PixelEditor.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

// The pixel editor's grid of 1600 x 1000 pixels drawn by DrawGrid (cells,
// bevels, cursor frame and, from level 13, the values in the editor's own
// glyphs) beside QPainter filling the same cells with the same colours and,
// from level 13, writing the same texts with drawText, in the same run.

namespace {

constexpr int32_t kGridW = 1600;
constexpr int32_t kGridH = 1000;

struct TGridScene
{
    TGridScene()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QGuiApplication>(argc, argv);
        document = ov::TAstroDocument::CreateBlank(2000, 2000, false, true);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(0.0f, 60000.0f);
        ov::TAImage& image = *document->Image;
        for (int32_t y = 0; y < image.Height(); y++)
            for (int32_t x = 0; x < image.Width(); x++)
                image.SetPixelRGB(x, y, 0, value(random), 0);
        image.SetLevels(0, 60000, 0);
        editor.Document = document.get();
        editor.GridBitmap.SetSize(kGridW, kGridH);
        editor.CentreX = editor.CentreY = 1000;
        editor.CurX = editor.CurY = 1000;
    }

    int argc = 1;
    char arg0[8] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<ov::TAstroDocument> document;
    ov::TPixelEditor editor;
};

TGridScene& Scene()
{
    static TGridScene scene;
    return scene;
}

void BM_DrawGrid(benchmark::State& state)
{
    TGridScene& s = Scene();
    s.editor.SetZoomLevel(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        s.editor.DrawGrid(*s.document->Image);
        benchmark::DoNotOptimize(s.editor.GridBitmap.Pixels32FromBottom(0)[0]);
    }
    state.SetItemsProcessed(state.iterations() * s.editor.Cols() * s.editor.Rows());
}

void BM_QPainterCells(benchmark::State& state)
{
    TGridScene& s = Scene();
    ov::TPixelEditor& e = s.editor;
    e.SetZoomLevel(static_cast<int32_t>(state.range(0)));
    const bool text = e.ZoomLevel >= ov::kPixelEditorTextLevel;
    const ov::TAImage& image = *s.document->Image;
    QImage target(kGridW, kGridH, QImage::Format_RGB32);
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int32_t i = 0; i < e.Rows(); i++)
            for (int32_t j = 0; j < e.Cols(); j++) {
                const int32_t x = j + e.CentreX - e.Cols() / 2;
                const int32_t y = i + e.CentreY - e.Rows() / 2;
                const QRect cell(j * e.CellW, kGridH - (i + 1) * e.CellH, e.CellW, e.CellH);
                painter.fillRect(cell, QColor::fromRgb(image.DisplayColorWithLevels(x, y, image.Visu)));
                if (text)
                    painter.drawText(cell, Qt::AlignCenter,
                                     QString::fromStdString(ov::FormatCellValue(image.GetPixelGray(x, y))));
            }
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * e.Cols() * e.Rows());
}

} // namespace

BENCHMARK(BM_DrawGrid)->Arg(7)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterCells)->Arg(7)->Arg(13)->Unit(benchmark::kMillisecond);
