#include "base/image/ColorRowIndexes.h"
#include "base/image/SelectionRender.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "dialogs/BalanceEngine.h"
#include "dialogs/SaturationEngine.h"
#include "documents/uAstroDoc.h"
#include "imaging/HueSaturation.h"
#include "vcl/TBitmap.h"

#include "BenchSupport.h"
#include "LiveDialogBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

// The colour dialogs' steps on 3 x 4096 x 4096 whole numbers 0 .. 65535,
// each beside the bare operation it wraps: a hue and saturation preview (the
// dialog's engine from the undo image) beside HueSaturateFilter; a colour
// balance change (one plane from the backup, its histogram resampled and the
// histogram drawn) beside BalanceChannels; a colour curves drag step (the
// display rendered through the three tables where the mask selects, blended
// over the displayed copy) beside memcpy of the display's bytes and OpenCV's
// LUT on three 8-bit planes. A step of a curve point's drag looks the pixels'
// table indexes up, taken at the drag's first step (DragFirstStep: taken and
// rendered); FromPlanes is the render from the float planes that a change of
// the levels makes. Multithreading on; wall-clock times.

namespace {

constexpr int32_t kColourBenchSide = 4096;

std::unique_ptr<ov::TAstroDocument> MakeColourBenchDocument()
{
    std::unique_ptr<ov::TAstroDocument> document =
        ov::TAstroDocument::CreateBlank(kColourBenchSide, kColourBenchSide, true, true);
    ov::TAImage& image = *document->Image;
    FillRandom(*image.Main, 1);
    FillRandom(*image.Red, 2);
    FillRandom(*image.Blue, 3);
    image.RoundValues();
    image.UpdateMinMax();
    return document;
}

class TColourBenchWindow : public TLiveBenchWindow, public ov::IColourLiveControls
{
public:
    void SetBoxChecked(int32_t, bool) override {}
};

void ColourDialogs_HueSaturationPreview(benchmark::State& state)
{
    const TThreadSwitch threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeColourBenchDocument();
    document->PrepareUndo();
    TColourBenchWindow window;
    window.Edits = {40.0, 30.0, 0.0, 0.0};
    ov::TSaturationEngine engine(&window, window, window);
    engine.FormCreate();
    engine.Bind(document.get());
    engine.FormShow();
    for (auto _ : state)
        engine.ParameterChanged(ov::TSaturationEngine::kSaturation);
    engine.FormDestroy();
}

void ColourDialogs_HueSaturationBare(benchmark::State& state)
{
    const TThreadSwitch threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeColourBenchDocument();
    document->PrepareUndo();
    const ov::TAImage& source = *document->GetUndoImage();
    for (auto _ : state)
        ov::HueSaturateFilter(*document->Image, source, 30.0F / 360.0F, 0.4F, 0.0F, 0.0F, false);
}

// The balance dialog's bars as values; nothing shown.
class TBalanceBenchWindow : public ov::IBalanceWindow
{
public:
    std::array<int32_t, 6> Bars{};
    int32_t BarPosition(int32_t bar) override { return Bars[static_cast<size_t>(bar)]; }
    void SetBarPosition(int32_t bar, int32_t position) override { Bars[static_cast<size_t>(bar)] = position; }
    bool BarFocused(int32_t) override { return false; }
    void FocusBar(int32_t) override {}
    void SetEditText(int32_t, const std::string&) override {}
    int32_t VisuPosition(bool max) override { return max ? -600 : -300; }
    void SetVisuPosition(bool, int32_t) override {}
    bool VisuFocused(bool) override { return false; }
    void ShowCompareButton(bool) override {}
    void ShowPreviousButton(bool) override {}
    void PaintHistogram(const ov::vcl::TBitmap&, const std::vector<ov::TAxisLabel>&) override {}
    void EndAsCancel() override {}
};

void ColourDialogs_BalanceChange(benchmark::State& state)
{
    const TThreadSwitch threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeColourBenchDocument();
    TBalanceBenchWindow window;
    ov::TBalanceEngine engine(window);
    engine.Bind(document.get());
    engine.FormShow();
    window.SetBarPosition(0, 250);
    window.SetBarPosition(1, -100);
    // The first change takes the backup; the passes are the changes after it.
    engine.ChannelChanged(0, true);
    for (auto _ : state)
        engine.ChannelChanged(0, true);
    engine.FormClose(false);
}

void ColourDialogs_BalanceBare(benchmark::State& state)
{
    const TThreadSwitch threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeColourBenchDocument();
    ov::TAImage backup;
    document->Image->CopyTo(backup);
    for (auto _ : state)
        document->Image->BalanceChannels(backup, true, false, false, -0.1, 0.25);
}

// The display of the image and the copy a masked preview starts from.
struct TCurvesBenchImages
{
    std::unique_ptr<ov::TAstroDocument> Document = MakeColourBenchDocument();
    ov::vcl::TBitmap Display{kColourBenchSide, kColourBenchSide, ov::vcl::TPixelFormat::pf32bit};
    ov::vcl::TBitmap Copy{kColourBenchSide, kColourBenchSide, ov::vcl::TPixelFormat::pf32bit};
    std::vector<uint8_t> Tables = std::vector<uint8_t>(3 * 4096);

    TCurvesBenchImages()
    {
        ov::TAImage& image = *Document->Image;
        for (size_t i = 0; i < Tables.size(); ++i)
            Tables[i] = static_cast<uint8_t>((i % 4096) * 255 / 4095);
        image.Mask.Allocate();
        image.Mask.Fill(0);
        image.Mask.FillEllipse(500, 500, 3500, 3500, ov::TAMask::kFull, true);
        image.DrawBitmap32(Copy);
    }
};

// Steps of a curve: Indexed, with the indexes taken by a step before the
// timing; FirstOfDrag, taken again by every step; FromPlanes, without them.
enum class TCurvesStep
{
    FromPlanes,
    Indexed,
    FirstOfDrag,
};

void CurvesSteps(benchmark::State& state, TCurvesStep kind)
{
    const TThreadSwitch threads(true);
    TCurvesBenchImages images;
    const ov::TAImage& image = *images.Document->Image;
    const ov::TColorRowLevels levels{images.Tables, 1000.0F, 60000.0F, 1500.0F, 61000.0F, 500.0F, 59000.0F};
    ov::TColorRowIndexes indexes;
    if (kind == TCurvesStep::Indexed)
        ov::RenderColorRowsInSelection(image, images.Display, images.Copy, levels, &indexes);
    for (auto _ : state) {
        if (kind == TCurvesStep::FirstOfDrag) indexes.Clear();
        ov::RenderColorRowsInSelection(image, images.Display, images.Copy, levels,
                                       kind == TCurvesStep::FromPlanes ? nullptr : &indexes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kColourBenchSide} * kColourBenchSide * 4);
}

void ColourDialogs_CurvesDragStep(benchmark::State& state)
{
    CurvesSteps(state, TCurvesStep::Indexed);
}

void ColourDialogs_CurvesDragFirstStep(benchmark::State& state)
{
    CurvesSteps(state, TCurvesStep::FirstOfDrag);
}

void ColourDialogs_CurvesFromPlanes(benchmark::State& state)
{
    CurvesSteps(state, TCurvesStep::FromPlanes);
}

void ColourDialogs_MemcpyDisplay(benchmark::State& state)
{
    MemcpyFloats(state, int64_t{kColourBenchSide} * kColourBenchSide);
}

#if defined(ORVETICA_BENCH_OPENCV)
void ColourDialogs_OpenCvLut(benchmark::State& state)
{
    const TOpenCvThreads threads(true);
    std::array<cv::Mat, 3> planes;
    cv::Mat lut(1, 256, CV_8U);
    for (int32_t i = 0; i < 256; ++i)
        lut.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
    for (int32_t k = 0; k < 3; ++k) {
        planes[static_cast<size_t>(k)].create(kColourBenchSide, kColourBenchSide, CV_8U);
        cv::randu(planes[static_cast<size_t>(k)], 0, 256);
    }
    std::array<cv::Mat, 3> out;
    for (auto _ : state)
        for (size_t k = 0; k < 3; ++k)
            cv::LUT(planes[k], lut, out[k]);
    state.SetBytesProcessed(state.iterations() * int64_t{kColourBenchSide} * kColourBenchSide * 4);
}
BENCHMARK(ColourDialogs_OpenCvLut)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK(ColourDialogs_HueSaturationPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColourDialogs_HueSaturationBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColourDialogs_BalanceChange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColourDialogs_BalanceBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColourDialogs_CurvesDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColourDialogs_CurvesDragFirstStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColourDialogs_CurvesFromPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColourDialogs_MemcpyDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();
