/*
 * Compares image commands run on a whole document with the bare image routines they are measured
 * against. The command entries build a TCommandBench, which sets up options, commands and a
 * document; the routine entries pair the operation with a TUndoCopy that stands in for the undo
 * level. Both start from the one static image in Frame(), which they only copy from or read.
 * Commands that change the image size need an untimed Reset after each pass, while the half turn
 * does not.
 */
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "imaging/Binning.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// The half turn, the 2 x 2 binning in place and a crop through the image
// commands on a 6000 x 4000 colour document (one undo level kept), beside the
// bare image routine plus one copy of the three planes (what the undo level
// costs), and OpenCV's rotate and area resize of the three planes. The
// commands' goal is at most 1.2 times the routine plus the copy. Bytes
// processed count the three source planes once per pass.

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
// 6000 * 4000 * 4 = 96,000,000 bytes a plane, so a pass over the colour frame counts 288,000,000.
constexpr int64_t kPlaneBytes = int64_t{kWidth} * kHeight * int64_t{sizeof(float)};
// The crop keeps the middle 4000 x 3000.
constexpr int32_t kCropX = 1000;
// Equal margins on both sides: (6000 - 4000) / 2 = 1000 columns and (4000 - 3000) / 2 = 500 rows.
constexpr int32_t kCropY = 500;
constexpr int32_t kCropW = 4000;
constexpr int32_t kCropH = 3000;

ov::TAImage& Frame()
{
    static ov::TAImage image;
    // The width doubles as the "already filled" mark, so the random fill runs once. The result is
    // shared by the benchmarks here, and writing to it would change the input of later ones.
    if (image.Width() != kWidth) {
        image.Resize(kWidth, kHeight, true);
        FillRandom(*image.Main, 1);
        FillRandom(*image.Red, 2);
        FillRandom(*image.Blue, 3);
    }
    return image;
}

void CountFrame(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * 3 * kPlaneBytes);
}

// The command singletons and a document of the frame, undo kept to one
// level, the level's storage made before the timing starts.
class TCommandBench
{
public:
    TCommandBench()
    {
        ov::ResetGlobalOptions();
        // Set after the reset, which would otherwise overwrite it, and before the document exists.
        ov::GlobalOptions.Misc.UndoLevels64 = 1;
        ov::InitializeCommands();
        document_ = ov::TAstroDocument::CreateBlank(kWidth, kHeight, true, true);
        Reset();
    }
    ~TCommandBench()
    {
        // Members are destroyed only after this body, so without the explicit reset the document
        // would outlive the commands.
        document_.reset();
        ov::FinalizeCommands();
    }
    // One object stands for one InitializeCommands and one FinalizeCommands; a copy would finalise
    // twice.
    TCommandBench(const TCommandBench&) = delete;
    TCommandBench& operator=(const TCommandBench&) = delete;

    ov::TAstroDocument& Document() { return *document_; }
    // The frame back in the document (outside the timing).
    void Reset()
    {
        // Writes the pixels directly, not through a command, then drops the undo level the last
        // command left. After a bin or a crop this also brings back the full 6000 x 4000 size.
        Frame().CopyTo(*document_->Image);
        document_->History().Clear();
    }

private:
    std::unique_ptr<ov::TAstroDocument> document_;
};

// Plane copies standing for the undo level of the bare routines.
class TUndoCopy
{
public:
    TUndoCopy() { Frame().CopyTo(copy_); }
    void Take(const ov::TAImage& image)
    {
        // The byte count is fixed, so the image passed in must be a 6000 x 4000 colour image; the
        // constructor has given copy_ that size.
        std::memcpy(copy_.Main->Data, image.Main->Data, static_cast<size_t>(kPlaneBytes));
        std::memcpy(copy_.Red->Data, image.Red->Data, static_cast<size_t>(kPlaneBytes));
        std::memcpy(copy_.Blue->Data, image.Blue->Data, static_cast<size_t>(kPlaneBytes));
        benchmark::DoNotOptimize(copy_.Main->Data);
    }
    const ov::TAImage& Image() const { return copy_; }

private:
    ov::TAImage copy_;
};

void BM_CommandRotate180(benchmark::State& state)
{
    TCommandBench bench;
    // One untimed turn first, so that first-use costs stay out of the measurement. The loop needs
    // no Reset because a half turn keeps the size.
    ov::OVMasterImage->Rotate180(&bench.Document());
    for (auto _ : state) {
        ov::OVMasterImage->Rotate180(&bench.Document());
        benchmark::ClobberMemory();
    }
    CountFrame(state);
}

void BM_RoutineRotate180(benchmark::State& state)
{
    ov::TAImage image;
    Frame().CopyTo(image);
    TUndoCopy undo;
    for (auto _ : state) {
        undo.Take(image);
        // The two mirrors together make the half turn: pixel (0, 0) ends at (5999, 3999).
        image.FlipHorizontal(true, true);
        image.FlipVertical(true, true);
        benchmark::ClobberMemory();
    }
    CountFrame(state);
}

void BM_CommandBin2(benchmark::State& state)
{
    TCommandBench bench;
    for (auto _ : state) {
        ov::OVMasterImage->Bin(2, &bench.Document(), false, true);
        benchmark::ClobberMemory();
        // The next pass must bin the full frame again, not the already halved one, and the restore
        // must not count as command time.
        state.PauseTiming();
        bench.Reset();
        state.ResumeTiming();
    }
    CountFrame(state);
}

void BM_RoutineBin2(benchmark::State& state)
{
    int32_t w = 0;
    int32_t h = 0;
    BinnedSize(Frame(), 2, w, h);
    ov::TAImage binned;
    // Sized once before the loop, so allocating the result is not timed.
    binned.Resize(w, h, true);
    TUndoCopy undo;
    for (auto _ : state) {
        undo.Take(Frame());
        // Reads from the copy just taken, so Frame() stays as it was for the next pass.
        binned.BinInto(undo.Image(), 2, true);
        benchmark::ClobberMemory();
    }
    CountFrame(state);
}

void BM_CommandCrop(benchmark::State& state)
{
    TCommandBench bench;
    for (auto _ : state) {
        // The far corner is inclusive, hence the -1: columns 1000 to 4999 and rows 500 to 3499.
        ov::OVMasterImage->CropToRect(kCropX, kCropY, kCropX + kCropW - 1, kCropY + kCropH - 1,
                                      &bench.Document(), false);
        benchmark::ClobberMemory();
        state.PauseTiming();
        bench.Reset();
        state.ResumeTiming();
    }
    CountFrame(state);
}

void BM_RoutineCrop(benchmark::State& state)
{
    ov::TAImage cropped;
    cropped.Resize(kCropW, kCropH, true);
    TUndoCopy undo;
    for (auto _ : state) {
        undo.Take(Frame());
        // Only the origin is passed; the 4000 x 3000 extent comes from cropped.
        undo.Image().CopyRegionTo(cropped, kCropX, kCropY, true);
        benchmark::ClobberMemory();
    }
    CountFrame(state);
}

void BM_MemcpyColourFrame(benchmark::State& state)
{
    // The argument counts floats, not bytes: 72,000,000 for the three planes.
    MemcpyFloats(state, int64_t{3} * kWidth * kHeight);
}

BENCHMARK(BM_CommandRotate180)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoutineRotate180)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommandBin2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoutineBin2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommandCrop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoutineCrop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyColourFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_OPENCV)

// No undo copy is taken here, unlike in the BM_Routine entries, so this is the time of the turn
// alone.
void BM_OpenCvRotate180(benchmark::State& state)
{
    ov::TAImage& frame = Frame();
    ov::TAImage turned;
    turned.Resize(kWidth, kHeight, true);
    for (auto _ : state) {
        cv::rotate(WrapPlane(*frame.Main), WrapPlane(*turned.Main), cv::ROTATE_180);
        cv::rotate(WrapPlane(*frame.Red), WrapPlane(*turned.Red), cv::ROTATE_180);
        cv::rotate(WrapPlane(*frame.Blue), WrapPlane(*turned.Blue), cv::ROTATE_180);
        benchmark::ClobberMemory();
    }
    CountFrame(state);
}

void BM_OpenCvAreaHalf(benchmark::State& state)
{
    ov::TAImage& frame = Frame();
    ov::TAImage half;
    half.Resize(kWidth / 2, kHeight / 2, true);
    const cv::Size size(kWidth / 2, kHeight / 2);
    for (auto _ : state) {
        // The headers must match size and type exactly, or cv::resize would allocate new memory
        // and leave the planes of half unwritten.
        cv::Mat main = WrapPlane(*half.Main);
        cv::Mat red = WrapPlane(*half.Red);
        cv::Mat blue = WrapPlane(*half.Blue);
        // At exactly one half, area interpolation averages each 2 x 2 block: 1, 2, 3 and 6 give 3.
        cv::resize(WrapPlane(*frame.Main), main, size, 0, 0, cv::INTER_AREA);
        cv::resize(WrapPlane(*frame.Red), red, size, 0, 0, cv::INTER_AREA);
        cv::resize(WrapPlane(*frame.Blue), blue, size, 0, 0, cv::INTER_AREA);
        benchmark::ClobberMemory();
    }
    CountFrame(state);
}

BENCHMARK(BM_OpenCvRotate180)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvAreaHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
