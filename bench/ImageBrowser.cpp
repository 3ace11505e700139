// GLib names a field "signals", which Qt's headers make a keyword: libvips
// comes first.
#if defined(ORVETICA_BENCH_VIPS)
#include <vips/vips.h>
#endif

#include "BenchSupport.h"
#include "GuiBenchSupport.h"

#include "app/browser/BrowserFiles.h"
#include "app/browser/CachedBitmaps.h"
#include "app/browser/fBrowse.h"
#include "core/app/browser/GreyFitsFile.h"
#include "platform/FileMask.h"
#include "vcl/QtUiServices.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// The image browser's three hot paths, each beside a peer in the same run:
// listing a folder of 10,000 FITS files against std::filesystem's iterator
// with a stat of every entry; a 400-pixel thumbnail of a 4096 x 4096 FITS
// frame against libvips' vips_thumbnail; and painting a 7 x 7 grid of cached
// thumbnails against QPainter::drawImage with smooth scaling.

namespace {

constexpr int kFolderFiles = 10000;
constexpr int kGridSide = 7;
const char* const kFitsMask = "*.fit*;*.fts;*.fz";

// The two painting benchmarks call this before they make a window or a painter; whichever runs
// first creates the application.
void BrowserApp()
{
    EnsureGuiBenchApplication("bench_ImageBrowser");
}

// Makes the folder on the first call and fills it through the second static's initializer, which
// runs once. Callers fetch it before their timed loop, so creating the files is not measured. The
// files are empty: listing them needs only names and file data from the system, never contents.
const TBenchTempFolder& ListingFolder()
{
    static const TBenchTempFolder folder("orvetica-bench-browser-list");
    static const bool filled = [] {
        for (int i = 0; i < kFolderFiles; ++i) {
            char name[64];
            // The name starts with the slash that joins it to the folder, as in
            // "/Frame_00042.fits" for i = 42.
            std::snprintf(name, sizeof name, "/Frame_%05d.fits", i);
            if (std::FILE* f = std::fopen((folder.Path() + name).c_str(), "wb")) std::fclose(f);
        }
        return true;
    }();
    (void)filled;
    return folder;
}

// Writes the frame on the first call only and then returns the same path, so both thumbnail
// benchmarks read one file. The folder is declared before the path and so is destroyed after it.
const std::string& BigFrame()
{
    static const TBenchTempFolder folder("orvetica-bench-browser-frame");
    static const std::string path = [] {
        const std::string file = folder.Path() + "/frame4096.fits";
        ov::test::WriteGreyFits(file, 4096, 4096, true);
        return file;
    }();
    return path;
}

void BM_ImageBrowser_ListFolder(benchmark::State& state)
{
    const std::string& folder = ListingFolder().Path();
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::ListBrowserFiles(folder, kFitsMask).size());
    // Counts files, so the report shows files per second, as the iterator's benchmark does.
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}

// The same folder through std::filesystem: every entry matched by the same
// masks and stat'ed for its size and time.
void BM_ImageBrowser_DirectoryIteratorStat(benchmark::State& state)
{
    const std::string& folder = ListingFolder().Path();
    for (auto _ : state) {
        int64_t bytes = 0;
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The name is tested before the stat, so an entry that does not match costs no system
            // call for its data.
            if (!ov::platform::MatchesFileMask(name, "*.fit*")) continue;
            struct stat st;
            // An entry that cannot be read or is not a regular file is passed over, and the
            // listing goes on.
            if (stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            bytes += st.st_size;
            ++files;
        }
        // Both sums go into the result, so the compiler cannot drop the size or the count. With
        // empty files the sum is just the number of files.
        benchmark::DoNotOptimize(bytes + files);
    }
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}

void BM_ImageBrowser_ThumbnailLoad(benchmark::State& state)
{
    const std::string& file = BigFrame();
    for (auto _ : state) {
        // A new entry for each pass, so nothing loaded before is reused; releasing it at the end
        // of the pass is timed as well.
        ov::TCachedBMP entry;
        entry.FileName = file;
        entry.Load();
        benchmark::DoNotOptimize(entry.Bitmap->Width());
    }
}

#if defined(ORVETICA_BENCH_VIPS)
void BM_ImageBrowser_VipsThumbnail(benchmark::State& state)
{
    const std::string& file = BigFrame();
    // The library is started once for the process, outside the timing; VIPS_INIT returns 0 on
    // success.
    static const bool started = VIPS_INIT("bench") == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    // Each pass reads the file again, as the browser does.
    vips_cache_set_max(0);
    for (auto _ : state) {
        VipsImage* thumbnail = nullptr;
        // The null pointer ends libvips' list of optional arguments. The frame is square, so a
        // width of 400 gives a 400 x 400 thumbnail.
        if (vips_thumbnail(file.c_str(), &thumbnail, 400, nullptr) != 0) {
            state.SkipWithError(vips_error_buffer());
            return;
        }
        size_t size = 0;
        // libvips computes pixels only when they are asked for. Without this call the loop would
        // time little more than setting up the operation. The buffer and the image both belong to
        // the caller, hence the two releases below.
        void* pixels = vips_image_write_to_memory(thumbnail, &size);
        benchmark::DoNotOptimize(size);
        g_free(pixels);
        g_object_unref(thumbnail);
    }
}
BENCHMARK(BM_ImageBrowser_VipsThumbnail)->Unit(benchmark::kMillisecond);
#endif

// A browser whose grid shows 7 x 7 cached 400 x 400 thumbnails.
struct TGridBench
{
    // The order matters: the application comes before the form, the form has its size before the
    // grid is set up, and the files and their pictures are in place before ShowGrid.
    TGridBench()
    {
        BrowserApp();
        form.reset(ov::vcl::CreateForm<ov::TFormBrowse>(nullptr));
        form->resize(1300, 900);
        form->show();
        // Lets Qt handle the pending show and resize events before the grid is filled.
        QApplication::processEvents();
        form->EdTX.SetValue(kGridSide);
        form->EdTY.SetValue(kGridSide);
        form->Files.Folder = ListingFolder().Path();
        // The limit of 49 matches the cells of the grid, and the loop below gives every listed
        // file a cached picture.
        form->Files.Files = ov::ListBrowserFiles(form->Files.Folder, kFitsMask, kGridSide * kGridSide);
        for (int32_t i = 0; i < form->Files.Count(); ++i) {
            auto entry = std::make_unique<ov::TCachedBMP>();
            // FilePath needs the folder and the list set above. The path ties the picture to its
            // file; the files themselves are empty and could supply none.
            entry->FileName = form->FilePath(i);
            entry->Bitmap = std::make_unique<ov::vcl::TBitmap>(400, 400, ov::vcl::TPixelFormat::pf32bit);
            for (int32_t y = 0; y < 400; ++y) {
                // Rows are addressed from the bottom here and from the top in the QPainter
                // benchmark, so the same pattern stands upside down, with as many pixels to scale.
                uint32_t* row = entry->Bitmap->Pixels32FromBottom(y);
                // The low byte of the sum is repeated in three channels, which gives a grey: x =
                // 1, y = 2, i = 3 makes 37 + 22 + 3 = 62, or 0x3E3E3E. Adding i makes each
                // thumbnail differ from the others.
                for (int32_t x = 0; x < 400; ++x)
                    row[x] = static_cast<uint32_t>((x * 37 + y * 11 + i) & 255) * 0x010101u;
            }
            form->Cache.Items.push_back(std::move(entry));
        }
        form->ShowGrid(true);
        // Comes after ShowGrid, so the timer stays off whatever state that call leaves it in.
        form->TimerThumb.SetEnabled(false);
    }
    std::unique_ptr<ov::TFormBrowse> form;
};

// The form is built once before the loop; each pass repaints the grid and then reads its buffer.
void BM_ImageBrowser_DrawGrid(benchmark::State& state)
{
    TGridBench bench;
    for (auto _ : state) {
        bench.form->DGTh.Repaint();
        benchmark::DoNotOptimize(bench.form->DGTh.Buffer().constBits());
    }
}

void BM_ImageBrowser_QPainterDrawImage(benchmark::State& state)
{
    BrowserApp();
    std::vector<QImage> thumbnails;
    for (int i = 0; i < kGridSide * kGridSide; ++i) {
        QImage image(400, 400, QImage::Format_RGB32);
        for (int y = 0; y < 400; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < 400; ++x)
                row[x] = static_cast<uint32_t>((x * 37 + y * 11 + i) & 255) * 0x010101u;
        }
        thumbnails.push_back(image);
    }
    QImage target(980, 900, QImage::Format_RGB32);
    // Integer division gives cells of 139 x 127 with a gap of one pixel, so they repeat every 140
    // and 128 pixels. Each picture is scaled from 400 x 400 to 119 x 103. The last one starts at
    // (850, 778) and ends inside the 980 x 900 target.
    const int cw = 980 / kGridSide - 1, ch = 900 / kGridSide - 1;
    for (auto _ : state) {
        // A new painter starts with default hints, so smooth scaling is asked for in each pass;
        // without it Qt would take the faster nearest-pixel way. The painter is ended before the
        // target's pixels are read.
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(target.rect(), QColor(0x20, 0x20, 0x20));
        for (int i = 0; i < kGridSide * kGridSide; ++i) {
            const int x = (i % kGridSide) * (cw + 1), y = (i / kGridSide) * (ch + 1);
            painter.drawImage(QRect(x + 10, y + 10, cw - 20, ch - 24), thumbnails[static_cast<size_t>(i)]);
        }
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

// UseRealTime is not set here, so the main thread's CPU time decides how many passes are run; the
// report shows wall-clock time beside it.
BENCHMARK(BM_ImageBrowser_ListFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageBrowser_DirectoryIteratorStat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageBrowser_ThumbnailLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageBrowser_DrawGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageBrowser_QPainterDrawImage)->Unit(benchmark::kMillisecond);
