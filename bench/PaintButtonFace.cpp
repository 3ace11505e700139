#include "ui/PaintButtonFace.h"
#include "ui/TMyGauge.h"
#include "vcl/TCanvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The faces of the drawn push buttons (each look at a dialog button's 75 x 23
// and a wide 300 x 40) and the progress gauge at 200 x 20, beside Qt's Fusion
// style drawing a push button and a progress bar of the same size into an
// image, and a memcpy of the same pixels, all in one run.

namespace {

struct TApp
{
    TApp()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        fusion.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    int argc = 1;
    char arg0[6] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QStyle> fusion;
};

TApp& App()
{
    static TApp* app = new TApp;
    return *app;
}

void SetPixelsProcessed(benchmark::State& state, int w, int h)
{
    state.SetBytesProcessed(state.iterations() * int64_t{w} * h * 4);
}

void PaintButtonFaceLook(benchmark::State& state, ov::TFaceLook look)
{
    App();
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    QImage image(w, h, QImage::Format_RGB32);
    ov::vcl::TCanvas canvas(image);
    ov::TFaceState face;
    face.Hot = true;
    const ov::vcl::TColor color = look == ov::TFaceLook::Dark ? 0x3E3E3E : 0xF0F0F0;
    for (auto _ : state) {
        ov::PaintButtonFace(look, canvas, {0, 0, w, h}, color, face);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    SetPixelsProcessed(state, w, h);
}

void BM_PaintButtonFaceA(benchmark::State& state)
{
    PaintButtonFaceLook(state, ov::TFaceLook::Win7);
}

void BM_PaintButtonFaceB(benchmark::State& state)
{
    PaintButtonFaceLook(state, ov::TFaceLook::Win10);
}

void BM_PaintButtonFaceC(benchmark::State& state)
{
    PaintButtonFaceLook(state, ov::TFaceLook::Win11);
}

void BM_PaintButtonFaceD(benchmark::State& state)
{
    PaintButtonFaceLook(state, ov::TFaceLook::Dark);
}

// Fusion drawing Element with Option into an image of the option's size.
void DrawFusion(benchmark::State& state, QStyle::ControlElement element, QStyleOption& option)
{
    QStyle& style = *App().fusion;
    QImage image(option.rect.size(), QImage::Format_RGB32);
    option.palette = QApplication::palette();
    for (auto _ : state) {
        QPainter painter(&image);
        style.drawControl(element, &option, &painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    SetPixelsProcessed(state, image.width(), image.height());
}

void BM_PaintButtonFace_FusionPushButton(benchmark::State& state)
{
    App();
    QStyleOptionButton option;
    option.rect = QRect(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
    DrawFusion(state, QStyle::CE_PushButton, option);
}

void BM_PaintButtonFace_Gauge(benchmark::State& state)
{
    App();
    ov::TMyGauge gauge;
    gauge.resize(200, 20);
    gauge.SetProgress(620);
    for (auto _ : state) {
        gauge.Repaint();
        benchmark::DoNotOptimize(gauge.Buffer().constBits());
        benchmark::ClobberMemory();
    }
    SetPixelsProcessed(state, 200, 20);
}

void BM_PaintButtonFace_FusionProgressBar(benchmark::State& state)
{
    App();
    QStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 200, 20);
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.minimum = 0;
    option.maximum = 1000;
    option.progress = 620;
    option.textVisible = true;
    option.text = QStringLiteral("62%");
    DrawFusion(state, QStyle::CE_ProgressBar, option);
}

// The memory floor: copying the pixels of a face of the same size.
void BM_PaintButtonFace_Memcpy(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0) * state.range(1) * 4);
    std::vector<uint8_t> source(bytes, 0xF0);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void FaceSizes(benchmark::internal::Benchmark* b)
{
    b->Args({75, 23});
    b->Args({300, 40});
}

} // namespace

BENCHMARK(BM_PaintButtonFaceA)->Apply(FaceSizes);
BENCHMARK(BM_PaintButtonFaceB)->Apply(FaceSizes);
BENCHMARK(BM_PaintButtonFaceC)->Apply(FaceSizes);
BENCHMARK(BM_PaintButtonFaceD)->Apply(FaceSizes);
BENCHMARK(BM_PaintButtonFace_FusionPushButton)->Apply(FaceSizes);
BENCHMARK(BM_PaintButtonFace_Memcpy)->Apply(FaceSizes)->Args({200, 20});
BENCHMARK(BM_PaintButtonFace_Gauge);
BENCHMARK(BM_PaintButtonFace_FusionProgressBar);
