/*
 * Times two editing views: the pixel editor's grid and the mask smoothing preview. The grid
 * benchmarks share one lazily built scene holding the application object, a random document and
 * the editor, and both choose their zoom level before reading the cell layout from that editor.
 * The mask benchmarks build their own masks outside the timed loop and smooth from a saved mask
 * into a separate destination, so the blur does not pile up over the iterations. Items are grid
 * cells in the first group and mask pixels in the second.
 */
#include "base/image/TAMask.h"
#include "documents/uAstroDoc.h"
#include "tools/MaskSmoothRun.h"
#include "tools/PixelEditor.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#ifdef ORVETICA_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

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
        // This has to precede the QGuiApplication, which picks its platform plugin when
        // constructed. The final 0 keeps a value already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QGuiApplication>(argc, argv);
        document = ov::TAstroDocument::CreateBlank(2000, 2000, false, true);
        // The fixed seed gives the same pixel values in each run of the program, so the texts to
        // draw are the same too.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(0.0f, 60000.0f);
        ov::TAImage& image = *document->Image;
        for (int32_t y = 0; y < image.Height(); y++)
            for (int32_t x = 0; x < image.Width(); x++)
                image.SetPixelRGB(x, y, 0, value(random), 0);
        // The upper level equals the top of the random range, so the values spread over the whole
        // display scale.
        image.SetLevels(0, 60000, 0);
        editor.Document = document.get();
        editor.GridBitmap.SetSize(kGridW, kGridH);
        editor.CentreX = editor.CentreY = 1000;
        editor.CurX = editor.CurY = 1000;
    }

    // QGuiApplication keeps references to argc and argv, so they must outlive it. Declared above
    // app, they are destroyed after it.
    int argc = 1;
    char arg0[8] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<ov::TAstroDocument> document;
    // Declared last and so destroyed first, while the document its raw pointer refers to still
    // exists.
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
    // The scene is shared, so the level left by an earlier benchmark must be replaced before
    // Cols() and Rows() are used.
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
        // The painter is opened and ended inside the loop, so its setup and the completion of its
        // drawing are timed, while the image and the font are made once outside.
        QPainter painter(&target);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int32_t i = 0; i < e.Rows(); i++)
            for (int32_t j = 0; j < e.Cols(); j++) {
                // The centre pixel lands in column Cols() / 2: with 100 columns and a centre of
                // 1000, column 0 shows pixel 950 and column 50 shows pixel 1000.
                const int32_t x = j + e.CentreX - e.Cols() / 2;
                const int32_t y = i + e.CentreY - e.Rows() / 2;
                // Rows count upwards from the bottom edge, while QPainter's y grows downwards:
                // with cells 10 high, row 0 starts at y = 990.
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

// The two levels lie on either side of the text limit: 7 times the cells alone, 13 the cells with
// their values.
BENCHMARK(BM_DrawGrid)->Arg(7)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterCells)->Arg(7)->Arg(13)->Unit(benchmark::kMillisecond);

// The mask smoothing dialog's preview on a 6000 x 4000 mask (argument: the
// blur in pixels, 6 or 60): the display bitmap prepared, the saved mask
// smoothed and truncated and painted over the brightness, beside the mask
// smoothing alone and OpenCV's GaussianBlur (CV_16U, one thread) followed by
// a threshold of the same data.

namespace {

constexpr int32_t kMaskWidth = 6000;
constexpr int32_t kMaskHeight = 4000;
constexpr double kTruncation = 0.001;

void MakeEditingMask(ov::TAMask& m)
{
    m.SetSize(kMaskWidth, kMaskHeight);
    m.Allocate();
    m.FillEllipse(kMaskWidth / 10, kMaskHeight / 8, kMaskWidth / 2, kMaskHeight / 2, 65535, false);
    m.FillEllipse(kMaskWidth / 3, kMaskHeight / 3, kMaskWidth - kMaskWidth / 6, kMaskHeight - kMaskHeight / 5,
                  65535, true);
}

void FillDisplay(ov::vcl::TBitmap& bitmap)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        // A synthetic gradient that leaves the top byte of the pixel zero. At 6000 x 4000 the
        // largest value is 5999 * 7 + 3999 * 13 = 93980, well inside the 24-bit mask.
        auto* p = reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            p[x] = static_cast<uint32_t>((x * 7 + y * 13) & 0xFFFFFF);
    }
}

// The sigma edit whose blur is the argument in pixels.
double SigmaEditFor(int64_t pixels)
{
    // 6 pixels give 10 and 60 give 100. The conversion to double comes first, since an integer 6 /
    // 60 would be 0.
    return static_cast<double>(pixels) / 60.0 * 100.0;
}

void BM_MaskPreviewSmoothing(benchmark::State& state)
{
    ov::TAMask saved, mask;
    MakeEditingMask(saved);
    mask.SetSize(kMaskWidth, kMaskHeight);
    mask.Allocate();
    ov::vcl::TBitmap display(kMaskWidth, kMaskHeight, ov::vcl::TPixelFormat::pf32bit);
    FillDisplay(display);
    const double sigmaEdit = SigmaEditFor(state.range(0));
    for (auto _ : state) {
        // The bitmap is filled only once, so from the second iteration on this step receives the
        // picture painted by the previous preview.
        ov::PrepareMaskPreviewBitmap(display);
        ov::SmoothMaskPreview(saved, mask, sigmaEdit, kTruncation, &display);
        benchmark::DoNotOptimize(display.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * saved.Count());
}
BENCHMARK(BM_MaskPreviewSmoothing)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_MaskGaussAlone(benchmark::State& state)
{
    ov::TAMask saved, mask;
    MakeEditingMask(saved);
    mask.SetSize(kMaskWidth, kMaskHeight);
    mask.Allocate();
    for (auto _ : state) {
        // The argument is passed as the sigma itself, without the conversion to the dialog's edit
        // value that the preview benchmark needs.
        saved.GaussSmooth(mask, static_cast<double>(state.range(0)));
        benchmark::DoNotOptimize(mask.Data());
    }
    state.SetItemsProcessed(state.iterations() * saved.Count());
}
BENCHMARK(BM_MaskGaussAlone)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

#ifdef ORVETICA_BENCH_OPENCV
void BM_OpenCvGaussThreshold(benchmark::State& state)
{
    ov::TAMask saved;
    MakeEditingMask(saved);
    // The matrix takes rows before columns and wraps the mask's memory without copying it, so
    // saved must outlive it. No row step is given, so rows are taken to follow each other without
    // padding.
    const cv::Mat source(kMaskHeight, kMaskWidth, CV_16U, saved.Data());
    cv::Mat blurred;
    const double sigma = static_cast<double>(state.range(0));
    // The kernel reaches four sigmas to either side, and the added 1 keeps its side odd, as
    // GaussianBlur requires: sigma 6 gives 49, sigma 60 gives 481.
    const int32_t side = 2 * static_cast<int32_t>(std::ceil(4.0 * sigma)) + 1;
    // The thread count is a setting of the whole process. It is remembered here and put back after
    // the loop, or later OpenCV benchmarks would inherit the single thread.
    const int32_t threads = cv::getNumThreads();
    cv::setNumThreads(1);
    for (auto _ : state) {
        cv::GaussianBlur(source, blurred, cv::Size(side, side), sigma, sigma, cv::BORDER_REFLECT);
        // The limit is 0.001 * 65535 = 65.535, so a blurred value of 65 becomes 0 and 66 stays as
        // it is.
        cv::threshold(blurred, blurred, kTruncation * 65535.0, 0.0, cv::THRESH_TOZERO);
        benchmark::DoNotOptimize(blurred.data);
    }
    cv::setNumThreads(threads);
    state.SetItemsProcessed(state.iterations() * saved.Count());
}
BENCHMARK(BM_OpenCvGaussThreshold)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);
#endif

} // namespace
