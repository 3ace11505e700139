/*
 * Times five image operations in two forms: ToneRoundTrip drives a dialog engine through a bench
 * window, and ToneBare calls the filter function directly. The macro near the end turns each
 * engine and its matching bare function into four benchmarks, mono and colour for both forms. Each
 * run makes its own document; the bare calls read its undo image and write its current image, so
 * one pass does not feed the next. The two forms compare fairly only while their parameters agree,
 * and part of those are literals in the bare functions. The OpenCV runs at the end read the same
 * kind of undo image.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/DdpEngine.h"
#include "dialogs/DenoiseEngine.h"
#include "dialogs/EdgeDetectionEngine.h"
#include "dialogs/LocalHistoEngine.h"
#include "dialogs/RemGradientEngine.h"
#include "documents/uAstroDoc.h"
#include "imaging/DDPFilter.h"
#include "imaging/DenoiseFilter.h"
#include "imaging/EdgeFilters.h"
#include "imaging/GradientPoints.h"
#include "imaging/LocalHistoFilter.h"

#include "BenchSupport.h"
#include "LiveDialogBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The preview round trip of the tone and structure dialogs: an edit's change
// with Realtime down, through the dialog's engine (the operation from the
// undo image, the value range where the dialog recomputes it, the views
// refreshed), beside the bare operation on the same images with the same
// values. Dialogs: digital development, denoise (kernel 1), fast local
// histogram (radius 20), Sobel (width 1) and the point-based gradient model
// (100 points). Images: 4096 x 4096 mono and 3 x 2048 x 2048 colour, whole
// numbers 0 .. 65535 as a 16-bit camera gives them. For scale, OpenCV's CLAHE
// (16-bit planes, its default tiles) and Sobel (dx, dy and the magnitude on
// float planes) on the same planes. Multithreading on; wall-clock times.

namespace {

// Each pass is one change of the first edit with the value it holds, so the
// operation's work stays the same.
template <class TEngine> void ToneRoundTrip(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    // Options are global and outlive a benchmark. Resetting them first keeps the values shown
    // below independent of which benchmarks ran before.
    ov::ResetGlobalOptions();
    std::unique_ptr<ov::TAstroDocument> document = MakeLiveBenchDocument(color);
    TLiveBenchWindow window;
    TEngine engine(&window, window);
    // The edits are filled in parameter order before the engine's form is created, so Edits[i]
    // belongs to parameter i and the loop can reuse Edits[0].
    for (size_t i = 0; i < engine.Parameters().size(); ++i)
        window.Edits.push_back(engine.ShownValue(static_cast<int32_t>(i)));
    engine.FormCreate();
    // The engine gets a plain pointer while the document stays owned here. It is declared before
    // the engine and therefore outlives it.
    engine.Bind(document.get());
    // The boxes as the dialogs open: the fast local histogram, the DDP's high
    // pass from the options, subtract for the gradient.
    if constexpr (std::is_same_v<TEngine, ov::TLocalHistoEngine>)
        window.Boxes[ov::TLocalHistoEngine::kApproxBox] = true;
    if constexpr (std::is_same_v<TEngine, ov::TDdpEngine>)
        window.Boxes[ov::TDdpEngine::kHighPassBox] = ov::TDdpEngine::ShownHighPass();
    if constexpr (std::is_same_v<TEngine, ov::TRemGradientEngine>) {
        // Ten per row gives the 100 points that GradientModelBare lays out by hand.
        engine.PointsPerRow = 10;
        engine.AddPoints();
    }
    // Realtime is switched on before the loop, so the click's own work is not timed. Each pass
    // then reports an edit and asks for the preview, in that order.
    engine.ButRealtimeClick();
    for (auto _ : state) {
        engine.EditChanged(0, window.Edits[0], false, true);
        engine.PreviewIfRealtime();
        benchmark::ClobberMemory();
    }
    // Closed while the window and the document still exist, and outside the timing.
    engine.FormClose();
}

// The bare operation, called as the dialog calls it with its shown values.
template <class TCall> void ToneBare(benchmark::State& state, bool color, TCall&& call)
{
    const TThreadSwitch threads(true);
    ov::ResetGlobalOptions();
    std::unique_ptr<ov::TAstroDocument> document = MakeLiveBenchDocument(color);
    // The source is a reference into the document, which must stay alive for the whole loop.
    // Building the document and its undo image is not timed.
    const ov::TAImage& source = *document->GetUndoImage();
    for (auto _ : state) {
        call(*document->Image, source);
        benchmark::ClobberMemory();
    }
}

// Takes its parameters from the global options that ToneBare has just reset, so it follows a
// changed default by itself. Unlike the other four bare functions it does not recompute the value
// range afterwards.
void DdpBare(ov::TAImage& dest, const ov::TAImage& source)
{
    const ov::TFilterOptions& o = ov::GlobalOptions.Filters;
    ov::TDDPParams p;
    p.Gamma = o.DDPGamma;
    p.Background = o.DDPBackground;
    p.WhitePoint = o.DDPWhitePoint;
    p.WhiteBalance = o.DDPWhiteBalance;
    p.ColorStretch = o.DDPColorStretch;
    p.HighPass = o.DDPHighPass;
    p.Sigma = o.DDPSigmaHP;
    p.Strength = o.DDPStrengthHP;
    ov::DDPFilter(dest, &source, p);
}

void DenoiseBare(ov::TAImage& dest, const ov::TAImage& source)
{
    // These values are literals and do not follow the options. If the dialog comes to show other
    // values, they have to be changed here too, or the two timings no longer describe the same
    // work.
    ov::DenoiseFilter(dest, &source, 0.7F, 0.8F, 1, true, false);
    dest.UpdateMinMaxRounded();
}

void LocalHistoBare(ov::TAImage& dest, const ov::TAImage& source)
{
    ov::LocalHistoFilter(dest, &source, 20, 0.1, 1.0, true);
    // The range update is part of the measured time here, as it belongs to the dialog's operation.
    dest.UpdateMinMaxRounded();
}

void SobelBare(ov::TAImage& dest, const ov::TAImage& source)
{
    // Kept between calls so that the work plane is not constructed anew in each pass. It is sized
    // on each call because the mono and colour benchmarks share it and differ in side, 4096
    // against 2048.
    static ov::TBWImage work;
    work.SetSize(source.Width(), source.Height());
    ov::SobelFilter(dest, &work, &source, true, 1.0);
    dest.UpdateMinMaxRounded();
}

void GradientModelBare(ov::TAImage& dest, const ov::TAImage& source)
{
    static std::unique_ptr<ov::TAImage> model;
    // The model is kept between passes and replaced when the width or the colour kind changes. The
    // expected width is a third of the source's, rounded up, plus one: 4096 gives 4098 / 3 + 1 =
    // 1367, and 2048 gives 684. It must match what NewGradientModelImage creates, or a new model
    // would be allocated in each pass. Height is not compared, which suffices for the square bench
    // images.
    if (!model || model->Width() != (source.Width() + 2) / 3 + 1 || model->IsColor() != source.IsColor())
        model = ov::NewGradientModelImage(source);
    std::vector<ov::TGradientPoint> points;
    // Dividing by 9.5 leaves a quarter step free at both ends. For a side of 4096 the step is
    // about 431.2, so the first point lies at 108 and the last, at 9.25 steps, at 3988, all inside
    // the image.
    const double sx = source.Width() / 9.5;
    const double sy = source.Height() / 9.5;
    for (int32_t i = 0; i < 10; ++i)
        for (int32_t j = 0; j < 10; ++j)
            points.push_back({static_cast<int32_t>(std::nearbyint(sx * (j + 0.25))),
                              static_cast<int32_t>(std::nearbyint(sy * (i + 0.25))), 0.0F});
    // Prepare must come first: it fills the model from the points, and the mean passed to the next
    // call is taken from that filled model.
    ov::RemoveGradientPointsPrepare(*model, source, 0.4, points.data(), static_cast<int32_t>(points.size()));
    ov::RemoveGradientPointsApply(dest, source, *model, 1.0, model->Main->Mean(), true, false);
    dest.UpdateMinMaxRounded();
}

// Name is pasted into the function names, so it has to be unique in this namespace. The macro ends
// with its own semicolon, which is why its uses have none. Wall-clock time is requested because
// the work may run on several threads, whose time the main thread's CPU clock would miss.
#define ORVETICA_TONE_BENCH(Name, Engine, BareCall)                                                          \
    void ToneDialogs_##Name##RoundTripMono(benchmark::State& state)                                          \
    {                                                                                                        \
        ToneRoundTrip<Engine>(state, false);                                                                 \
    }                                                                                                        \
    void ToneDialogs_##Name##BareMono(benchmark::State& state)                                               \
    {                                                                                                        \
        ToneBare(state, false, BareCall);                                                                    \
    }                                                                                                        \
    void ToneDialogs_##Name##RoundTripColor(benchmark::State& state)                                         \
    {                                                                                                        \
        ToneRoundTrip<Engine>(state, true);                                                                  \
    }                                                                                                        \
    void ToneDialogs_##Name##BareColor(benchmark::State& state)                                              \
    {                                                                                                        \
        ToneBare(state, true, BareCall);                                                                     \
    }                                                                                                        \
    BENCHMARK(ToneDialogs_##Name##RoundTripMono)->Unit(benchmark::kMillisecond)->UseRealTime();              \
    BENCHMARK(ToneDialogs_##Name##BareMono)->Unit(benchmark::kMillisecond)->UseRealTime();                   \
    BENCHMARK(ToneDialogs_##Name##RoundTripColor)->Unit(benchmark::kMillisecond)->UseRealTime();             \
    BENCHMARK(ToneDialogs_##Name##BareColor)->Unit(benchmark::kMillisecond)->UseRealTime();

// This one yields ToneDialogs_DdpRoundTripMono, ToneDialogs_DdpBareMono and the two colour
// counterparts.
ORVETICA_TONE_BENCH(Ddp, ov::TDdpEngine, DdpBare)
ORVETICA_TONE_BENCH(Denoise, ov::TDenoiseEngine, DenoiseBare)
ORVETICA_TONE_BENCH(LocalHisto, ov::TLocalHistoEngine, LocalHistoBare)
ORVETICA_TONE_BENCH(Sobel, ov::TEdgeDetectionEngine, SobelBare)
ORVETICA_TONE_BENCH(GradientModel, ov::TRemGradientEngine, GradientModelBare)

#if defined(ORVETICA_BENCH_OPENCV)

void ToneDialogs_OpenCvClahe(benchmark::State& state, bool color)
{
    const TOpenCvThreads threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeLiveBenchDocument(color);
    ov::TAImage& source = *document->GetUndoImage();
    std::vector<cv::Mat> in;
    for (ov::TBWImage* plane : {source.Main.get(), source.Red.get(), source.Blue.get()}) {
        // A mono image has no red and blue planes, so their pointers are null and only Main is
        // used.
        if (plane == nullptr) continue;
        // Declared inside the loop on purpose: copies of a cv::Mat share their pixels, so a single
        // one reused for three planes would leave three entries showing the last plane.
        cv::Mat wide;
        // CLAHE does not take float pixels. The conversion stays outside the timing and loses
        // nothing, as the values are whole numbers from 0 to 65535.
        WrapPlane(*plane).convertTo(wide, CV_16U);
        in.push_back(wide);
    }
    const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE();
    // Allocated in the first pass and reused afterwards, since the planes agree in size and type.
    cv::Mat out;
    for (auto _ : state) {
        for (const cv::Mat& plane : in)
            clahe->apply(plane, out);
        benchmark::ClobberMemory();
    }
}

void ToneDialogs_OpenCvSobel(benchmark::State& state, bool color)
{
    const TOpenCvThreads threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeLiveBenchDocument(color);
    ov::TAImage& source = *document->GetUndoImage();
    // Shared by all planes and passes, so allocation happens only once; each plane overwrites the
    // result of the one before.
    cv::Mat dx, dy, magnitude;
    for (auto _ : state) {
        for (ov::TBWImage* plane : {source.Main.get(), source.Red.get(), source.Blue.get()}) {
            if (plane == nullptr) continue;
            const cv::Mat in = WrapPlane(*plane);
            // Derivative orders 1, 0 give the horizontal slope and 0, 1 the vertical one, both
            // with a 3 x 3 kernel. Float output keeps negative slopes, which the magnitude needs:
            // -3 and 4 give 5.
            cv::Sobel(in, dx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
            cv::Sobel(in, dy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
            cv::magnitude(dx, dy, magnitude);
        }
        benchmark::ClobberMemory();
    }
}

// The captured argument selects mono or colour, and the word before it becomes part of the
// reported name.
BENCHMARK_CAPTURE(ToneDialogs_OpenCvClahe, Mono, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ToneDialogs_OpenCvClahe, Color, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ToneDialogs_OpenCvSobel, Mono, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ToneDialogs_OpenCvSobel, Color, true)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
