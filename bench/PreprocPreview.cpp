#include "preprocessing/PreprocPreview.h"
#include "base/image/TAImage.h"
#include "imagefiles/FileInfo.h"
#include "imagefiles/OpenImageFile.h"
#include "vcl/TBitmap.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifdef ORVETICA_BENCH_CFITSIO
#include <fitsio.h>
#endif

// What the preprocessing window does when the user steps to the next frame
// in preview mode: open a 6000 x 4000 16-bit FITS frame into the preview
// image, apply the kept stretch step and render it into the 32-bit surface;
// beside it, in the same run, CFITSIO's fits_read_pix of the same frame into
// floats (the read alone). Outside preview the header box reads the file's
// header only (FileInfoText), beside CFITSIO opening the file and reading
// every card of its header. Every reader reads the file once before the
// timing, so both find it in the page cache.

namespace {

constexpr int32_t kPreviewW = 6000;
constexpr int32_t kPreviewH = 4000;

struct TPreviewFrame
{
    TBenchTempFolder temp{"ovbench-preview-"};
    std::string path = temp.Path() + "/frame.fits";

    TPreviewFrame()
    {
        ov::TAImage image;
        image.Resize(kPreviewW, kPreviewH, false);
        for (int32_t y = 0; y < kPreviewH; ++y)
            for (int32_t x = 0; x < kPreviewW; ++x)
                image.Main->SetPixel(x, y, static_cast<float>(1000 + (x * 7 + y * 13) % 3000));
        image.UpdateMinMax();
        // A camera's frame: the time and the exposure, which the header box
        // shows first, and some forty cards of its own.
        image.Header.SetImageFormat(kPreviewW, kPreviewH, 16, false);
        image.Header.SetDateObsFromJD(2460315.4, "");
        image.Header.SetFloat("EXPTIME", 120.0, true);
        for (int32_t i = 0; i < 40; ++i)
            image.Header.AddCard("COMMENT frame of the preview benchmark, card " + std::to_string(i));
        if (!image.SaveToFits(path, false)) std::abort();
    }
};

const std::string& FramePath()
{
    static TPreviewFrame frame;
    return frame.path;
}

void BM_PreviewFile(benchmark::State& state)
{
    const std::string& path = FramePath();
    ov::TPreprocPreview preview(true);
    preview.PreviewMode = true;
    preview.StretchStep = 1;
    ov::vcl::TBitmap surface(16, 16, ov::vcl::TPixelFormat::pf32bit);
    const auto open = [](const std::string& name, ov::TAImage& image) {
        return ov::OpenImageInto(name, image);
    };
    for (auto _ : state) {
        preview.LastPath.clear();
        if (preview.PreviewFile(path, open, nullptr) != ov::TPreprocPreview::TResult::Loaded) {
            state.SkipWithError("the frame did not open");
            break;
        }
        preview.Render(surface);
        benchmark::DoNotOptimize(surface.ScanLine(0));
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kPreviewW} * kPreviewH * 2);
}
BENCHMARK(BM_PreviewFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileInfoText(benchmark::State& state)
{
    const std::string& path = FramePath();
    std::vector<std::string> lines;
    for (auto _ : state) {
        lines.clear();
        ov::FileInfoText(lines, path, nullptr);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_FileInfoText)->Unit(benchmark::kMicrosecond)->UseRealTime();

#ifdef ORVETICA_BENCH_CFITSIO

void BM_PreviewCfitsioReadPeer(benchmark::State& state)
{
    const std::string& path = FramePath();
    std::vector<float> pixels(size_t{kPreviewW} * kPreviewH);
    for (auto _ : state) {
        fitsfile* file = nullptr;
        int status = 0;
        long first[2] = {1, 1};
        fits_open_file(&file, path.c_str(), READONLY, &status);
        fits_read_pix(file, TFLOAT, first, static_cast<LONGLONG>(pixels.size()), nullptr, pixels.data(),
                      nullptr, &status);
        fits_close_file(file, &status);
        if (status != 0) {
            state.SkipWithError("CFITSIO cannot read the frame");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kPreviewW} * kPreviewH * 2);
}
BENCHMARK(BM_PreviewCfitsioReadPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileInfoCfitsioCardsPeer(benchmark::State& state)
{
    const std::string& path = FramePath();
    std::vector<std::string> cards;
    for (auto _ : state) {
        cards.clear();
        fitsfile* file = nullptr;
        int status = 0;
        int count = 0;
        fits_open_file(&file, path.c_str(), READONLY, &status);
        fits_get_hdrspace(file, &count, nullptr, &status);
        for (int k = 1; k <= count && status == 0; ++k) {
            char card[FLEN_CARD] = {};
            fits_read_record(file, k, card, &status);
            cards.emplace_back(card);
        }
        fits_close_file(file, &status);
        if (status != 0) {
            state.SkipWithError("CFITSIO cannot read the header");
            break;
        }
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["lines"] = static_cast<double>(cards.size());
}
BENCHMARK(BM_FileInfoCfitsioCardsPeer)->Unit(benchmark::kMicrosecond)->UseRealTime();

#endif

} // namespace
