/*
 * Times three image operations twice each: once through a dialog engine driven by a bench window,
 * once by calling the filter directly, so the gap between the two is the cost of the engine. Each
 * function builds its own document with a star list before the timed loop. An engine run goes
 * through a fixed order: options reset, FormCreate, Bind, the input, the loop, then FormClose.
 * Passes start from the undo image and not from the last result, so repeated passes do equal work.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "dialogs/CompressEngine.h"
#include "dialogs/FormulaEngine.h"
#include "dialogs/HotEngine.h"
#include "documents/uAstroDoc.h"
#include "imaging/FormulaFilter.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/StarCompression.h"

#include "BenchSupport.h"
#include "LiveDialogBench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The preview round trip of the formula, star compression and hot pixel
// dialogs through their engines (the operation from the undo image, the
// value range, the views refreshed), beside the bare operation on the same
// images with the same values: the formula "v + 150*cos(r/10)", compression
// of 3000 stars at strength 50, and hot pixels in the one-pixel mode at
// strength 30. Images: 4096 x 4096 mono and 3 x 2048 x 2048 colour, whole
// numbers 0 .. 65535. For scale, OpenCV's 3 x 3 median on the same float
// planes. Multithreading on; wall-clock times.

namespace {

constexpr const char* kCosmeticFormula = "v + 150*cos(r/10)";
constexpr int32_t kCosmeticStars = 3000;

// 3000 stars of FWHM 3 at random places at least 20 pixels inside the image.
void CosmeticStars(ov::TStarList& list, int32_t side)
{
    // The fixed seed gives the round trip and the bare run of one image size the same star list.
    std::mt19937 random(7);
    // Both bounds are inclusive: for side 4096 the places run from 20 to 4075, which leaves 20
    // pixels before the last index 4095. One range serves both axes, so the image must be square.
    std::uniform_int_distribution<int32_t> place(20, side - 21);
    for (int32_t i = 0; i < kCosmeticStars; ++i) {
        ov::TStarItem star;
        star.X = place(random);
        star.Y = place(random);
        star.Xc = static_cast<float>(star.X);
        star.Yc = static_cast<float>(star.Y);
        star.FWHM = 3.0F;
        star.Aperture = 8;
        list.Add(star);
    }
}

// Owns the document that the engines get as a raw pointer. Declare it before the engine, as the
// round trips do, so that it is destroyed after the engine.
struct TCosmeticBench
{
    explicit TCosmeticBench(bool color) : Document(MakeLiveBenchDocument(color))
    {
        CosmeticStars(Document->Stars, Document->Image->Width());
    }
    std::unique_ptr<ov::TAstroDocument> Document;
};

// The formula text is handed over once, before the loop; each pass is then one press of the
// preview button.
void CosmeticDialogs_FormulaRoundTrip(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    // The options are global to the process, so they are reset lest an earlier benchmark's
    // settings change this one.
    ov::ResetGlobalOptions();
    TCosmeticBench bench(color);
    TLiveBenchWindow window;
    ov::TFormulaEngine engine(&window, window);
    engine.FormCreate();
    engine.Bind(bench.Document.get());
    engine.TextChanged(kCosmeticFormula);
    for (auto _ : state) {
        engine.ButPreviewClick();
        benchmark::ClobberMemory();
    }
    engine.FormClose();
}

void CosmeticDialogs_FormulaBare(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    TCosmeticBench bench(color);
    ov::TAImage& image = *bench.Document->Image;
    for (auto _ : state) {
        // The formula goes in as text on every pass, so whatever the filter does to read it is
        // part of the time.
        ov::FormulaFilter(image, bench.Document->GetUndoImage(), nullptr, kCosmeticFormula);
        // The round trip also renews the value range, so the bare run must do it too for a fair
        // comparison.
        image.UpdateMinMaxRounded();
        benchmark::ClobberMemory();
    }
}

// Each pass is one change of the strength edit with the value it holds.
void CosmeticDialogs_CompressRoundTrip(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    ov::ResetGlobalOptions();
    TCosmeticBench bench(color);
    TLiveBenchWindow window;
    ov::TCompressEngine engine(&window, window);
    // Filled before FormCreate, with the same 50 that the loop reports as the strength.
    window.Edits = {50.0, 90.0};
    engine.FormCreate();
    engine.Bind(bench.Document.get());
    for (auto _ : state) {
        engine.EditChanged(ov::TCompressEngine::kStrength, 50.0, false, true);
        engine.EditPreviewIfRealtime(ov::TCompressEngine::kStrength);
        benchmark::ClobberMemory();
    }
    engine.FormClose();
}

void CosmeticDialogs_CompressBare(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    TCosmeticBench bench(color);
    ov::TAImage& image = *bench.Document->Image;
    ov::TBWImage work;
    // Sized once outside the loop, so that setting up the work plane is not timed.
    work.SetSize(image.Width(), image.Height());
    for (auto _ : state) {
        ov::CompressStars(image, bench.Document->GetUndoImage(), &work, bench.Document->Stars, 50.0, false, 0,
                          0.0);
        image.UpdateMinMaxRounded();
        benchmark::ClobberMemory();
    }
}

void CosmeticDialogs_HotRoundTrip(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    ov::ResetGlobalOptions();
    TCosmeticBench bench(color);
    TLiveBenchWindow window;
    ov::THotEngine engine(&window, window);
    window.Edits = {30.0};
    engine.FormCreate();
    engine.Bind(bench.Document.get());
    // The loop asks for its preview through EditPreviewIfRealtime, so the realtime button is
    // pressed first, outside the timed part.
    engine.ButRealtimeClick();
    for (auto _ : state) {
        engine.EditChanged(ov::THotEngine::kStrength, 30.0, false, true);
        engine.EditPreviewIfRealtime(ov::THotEngine::kStrength);
        benchmark::ClobberMemory();
    }
    engine.FormClose();
}

void CosmeticDialogs_HotBare(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    TCosmeticBench bench(color);
    ov::TAImage& image = *bench.Document->Image;
    for (auto _ : state) {
        ov::HotPixelPlainFilter(image, *bench.Document->GetUndoImage(), 30.0F);
        image.UpdateMinMaxRounded();
        benchmark::ClobberMemory();
    }
}

// Registers a function twice, as Function/Mono and Function/Color. Real time is used because the
// work is spread over threads, and the CPU time of the calling thread alone would be too low. The
// last semicolon is in the macro, so its uses need none.
#define ORVETICA_COSMETIC_BENCH(Function)                                                                    \
    BENCHMARK_CAPTURE(Function, Mono, false)->Unit(benchmark::kMillisecond)->UseRealTime();                  \
    BENCHMARK_CAPTURE(Function, Color, true)->Unit(benchmark::kMillisecond)->UseRealTime();

ORVETICA_COSMETIC_BENCH(CosmeticDialogs_FormulaRoundTrip)
ORVETICA_COSMETIC_BENCH(CosmeticDialogs_FormulaBare)
ORVETICA_COSMETIC_BENCH(CosmeticDialogs_CompressRoundTrip)
ORVETICA_COSMETIC_BENCH(CosmeticDialogs_CompressBare)
ORVETICA_COSMETIC_BENCH(CosmeticDialogs_HotRoundTrip)
ORVETICA_COSMETIC_BENCH(CosmeticDialogs_HotBare)

#if defined(ORVETICA_BENCH_OPENCV)

void CosmeticDialogs_OpenCvMedian3(benchmark::State& state, bool color)
{
    const TOpenCvThreads threads(true);
    TCosmeticBench bench(color);
    ov::TAImage& source = *bench.Document->GetUndoImage();
    cv::Mat out;
    for (auto _ : state) {
        // A mono image has no red and blue planes and costs one median a pass, a colour image
        // three. The output is reused, so OpenCV allocates it only on the first plane.
        for (ov::TBWImage* plane : {source.Main.get(), source.Red.get(), source.Blue.get()})
            if (plane != nullptr) cv::medianBlur(WrapPlane(*plane), out, 3);
        benchmark::ClobberMemory();
    }
}

ORVETICA_COSMETIC_BENCH(CosmeticDialogs_OpenCvMedian3)

#endif

} // namespace
