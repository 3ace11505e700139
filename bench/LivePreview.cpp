#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "dialogs/GaussEngine.h"
#include "documents/uAstroDoc.h"
#include "imaging/GaussFilter.h"

#include "BenchSupport.h"
#include "LiveDialogBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The preview round trip of a live dialog: an edit's change with Realtime
// down, through the Gaussian blur's engine (mask copy, the operation from the
// undo image, the value range, the views refreshed), on a 4096 x 4096 mono
// and a 3 x 2048 x 2048 colour document, beside the bare GaussFilter call on
// the same images and OpenCV's GaussianBlur (same sigma, float planes). The
// frame's overhead is the round trip's time over the bare call's. The value
// range the dialogs recompute after every preview rounds the pixels of
// integer images in place and takes their extremes and the background
// estimate: the blur does the rounding and the extremes as it stores its
// rows and takes the estimate's samples from them while they are in the
// cache. The NoRange round trip leaves the range out (the dialogs that
// recompute it by OK alone), which leaves the frame's own work. Pixels are
// whole numbers 0 .. 65535 as a 16-bit camera gives them. Argument: sigma
// times 10. Multithreading on; times are wall-clock.

namespace {

double Sigma(const benchmark::State& state)
{
    return static_cast<double>(state.range(0)) / 10.0;
}

// The Gaussian blur's preview with the value range recomputed by OK alone.
class TGaussNoRangeEngine : public ov::TLiveFilterFrame
{
public:
    TGaussNoRangeEngine(const ov::ILiveDialog* owner, ov::ILiveFilterWindow& window)
        : TLiveFilterFrame(ov::TLiveDialog::Gauss, owner, window,
                           ov::TLiveVariations{.RangeEveryPreview = false}, ov::TGaussEngine::kParameters)
    {
    }
    double ShownValue(int32_t) const override { return 0.0; }

protected:
    bool RunOperation(ov::TAImage& dest, const ov::TAImage& source) override
    {
        ov::GaussFilter(dest, &source, EditValue(0), 1.0 - EditValue(1) / 100.0);
        return true;
    }
    void StoreLastUsed() override {}
    uint8_t HistoryCode() const override { return 18; }
    std::vector<double> HistoryValues() const override { return {}; }
};

template <class TEngine> void RoundTrip(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    ov::ResetGlobalOptions();
    std::unique_ptr<ov::TAstroDocument> document = MakeLiveBenchDocument(color);
    TLiveBenchWindow window;
    window.Edits = {2.0, 100.0};
    TEngine engine(&window, window);
    engine.FormCreate();
    engine.Bind(document.get());
    engine.ButRealtimeClick();
    // Each pass is one change of the sigma edit; the engine previews on the
    // change whatever the value, so the value stays the same and so does the
    // operation's work (a sigma a hair above 5 would take twice the taps).
    window.Edits[ov::TGaussEngine::kSigma] = Sigma(state);
    for (auto _ : state) {
        engine.EditChanged(ov::TGaussEngine::kSigma, window.Edits[ov::TGaussEngine::kSigma], false, true);
        engine.PreviewIfRealtime();
        benchmark::ClobberMemory();
    }
    engine.FormClose();
}

void Bare(benchmark::State& state, bool color)
{
    const TThreadSwitch threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeLiveBenchDocument(color);
    const ov::TAImage& source = *document->GetUndoImage();
    for (auto _ : state) {
        ov::GaussFilter(*document->Image, &source, Sigma(state), 0.0);
        benchmark::ClobberMemory();
    }
}

void BM_PreviewRoundTripMono(benchmark::State& state)
{
    RoundTrip<ov::TGaussEngine>(state, false);
}

void BM_PreviewRoundTripColor(benchmark::State& state)
{
    RoundTrip<ov::TGaussEngine>(state, true);
}

void BM_PreviewRoundTripNoRangeMono(benchmark::State& state)
{
    RoundTrip<TGaussNoRangeEngine>(state, false);
}

void BM_PreviewRoundTripNoRangeColor(benchmark::State& state)
{
    RoundTrip<TGaussNoRangeEngine>(state, true);
}

void BM_GaussFilterMono(benchmark::State& state)
{
    Bare(state, false);
}

void BM_GaussFilterColor(benchmark::State& state)
{
    Bare(state, true);
}

void SigmaArgs(benchmark::internal::Benchmark* b)
{
    for (const int64_t sigma : {20, 50})
        b->Arg(sigma);
}

BENCHMARK(BM_PreviewRoundTripMono)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRoundTripNoRangeMono)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussFilterMono)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRoundTripColor)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRoundTripNoRangeColor)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussFilterColor)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

void OpenCv(benchmark::State& state, bool color)
{
    const TOpenCvThreads threads(true);
    std::unique_ptr<ov::TAstroDocument> document = MakeLiveBenchDocument(color);
    ov::TAImage& source = *document->GetUndoImage();
    ov::TAImage& dest = *document->Image;
    const int planes = color ? 3 : 1;
    const std::array<cv::Mat, 3> from{WrapPlane(*source.Main), color ? WrapPlane(*source.Red) : cv::Mat(),
                                      color ? WrapPlane(*source.Blue) : cv::Mat()};
    std::array<cv::Mat, 3> to{WrapPlane(*dest.Main), color ? WrapPlane(*dest.Red) : cv::Mat(),
                              color ? WrapPlane(*dest.Blue) : cv::Mat()};
    for (auto _ : state) {
        for (int p = 0; p < planes; ++p)
            cv::GaussianBlur(from[static_cast<size_t>(p)], to[static_cast<size_t>(p)], cv::Size(0, 0),
                             Sigma(state), Sigma(state), cv::BORDER_REFLECT_101);
        benchmark::ClobberMemory();
    }
}

void BM_OpenCvGaussianBlurMono(benchmark::State& state)
{
    OpenCv(state, false);
}

void BM_OpenCvGaussianBlurColor(benchmark::State& state)
{
    OpenCv(state, true);
}

BENCHMARK(BM_OpenCvGaussianBlurMono)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvGaussianBlurColor)->Apply(SigmaArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
