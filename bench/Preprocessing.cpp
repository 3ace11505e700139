// A whole preprocessing run without a window: dark and flat masters by kappa
// clipping, each light frame calibrated, then a kappa-sigma stack without
// alignment, beside siril calibrating and stacking the same files at the
// same thread count. The floors: the warm reading of all files, and a memcpy
// of the bytes the calibration of one frame touches. The same run over the
// same frames already open in memory times the processing alone: the whole
// run should cost little more than the larger of reading and processing.
//
// The frames are made in a private temporary folder and removed at the end.
// ORVETICA_PREPROC_SIZE ("6000x4000") and ORVETICA_PREPROC_LIGHTS (30; darks
// and flats half as many) set the set-up; the default is a smaller one so a
// run fits a shared machine.

#include "BenchSupport.h"

#include "app/commands/TOVMaster.h"
#include "app/headless/HeadlessDesk.h"
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "preprocessing/IFormPreReport.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "ui/MessagePump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>

namespace {

using namespace ov;

struct TPreprocBenchSize
{
    int32_t Width = 3000;
    int32_t Height = 2000;
    int32_t Lights = 12;
};

TPreprocBenchSize BenchSize()
{
    TPreprocBenchSize size;
    if (const char* text = std::getenv("ORVETICA_PREPROC_SIZE"))
        std::sscanf(text, "%dx%d", &size.Width, &size.Height);
    if (const char* text = std::getenv("ORVETICA_PREPROC_LIGHTS")) size.Lights = std::atoi(text);
    size.Width = std::clamp(size.Width, 64, 12000);
    size.Height = std::clamp(size.Height, 64, 12000);
    size.Lights = std::clamp(size.Lights, 2, 200);
    return size;
}

// Siril's sequence names: prefix and five digits from 1.
std::string SeqName(const std::string& folder, const std::string& prefix, int32_t i)
{
    char name[64];
    std::snprintf(name, sizeof name, "/%s%05d.fits", prefix.c_str(), i + 1);
    return folder + name;
}

// Kind 0 light (sky, stars, the dark signal, vignetting), 1 dark, 2 flat.
void MakePreprocFrame(int32_t kind, int32_t index, int32_t w, int32_t h, TAImage& image)
{
    image.Resize(w, h, false);
    TBWImage& p = *image.Main;
    TSyncCounter rows(ThreadCount());
    TSyncCounter::ParCall(rows, [&] {
        for (int32_t y = rows.NextIndex(); y < h; y = rows.NextIndex()) {
            std::mt19937 gen(static_cast<uint32_t>(kind * 7919 + index * 100003 + y));
            std::normal_distribution<float> noise(0.0f, 10.0f);
            for (int32_t x = 0; x < w; ++x) {
                const float dx = (x - w * 0.5f) / w, dy = (y - h * 0.5f) / h;
                const float vignette = 1.0f - 0.3f * (dx * dx + dy * dy);
                const float darkSignal = 300.0f + ((x * 7 + y * 13) % 97 == 0 ? 2000.0f : 0.0f);
                float v = 0.0f;
                if (kind == 0) v = (800.0f + 0.01f * x) * vignette + darkSignal;
                if (kind == 1) v = darkSignal;
                if (kind == 2) v = 20000.0f * vignette;
                p.Data[static_cast<int64_t>(y) * w + x] =
                    std::clamp(std::nearbyint(v + noise(gen)), 0.0f, 65535.0f);
            }
        }
    });
    if (kind == 0) {
        for (int32_t s = 0; s < 500; ++s) {
            const double cx = 20 + (w - 40) * (s * 0.618034 - std::floor(s * 0.618034));
            const double cy = 20 + (h - 40) * (s * 0.414214 - std::floor(s * 0.414214));
            for (int32_t y = static_cast<int32_t>(cy) - 5; y <= static_cast<int32_t>(cy) + 5; ++y)
                for (int32_t x = static_cast<int32_t>(cx) - 5; x <= static_cast<int32_t>(cx) + 5; ++x) {
                    const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    float& v = p.Data[static_cast<int64_t>(y) * w + x];
                    v = std::min(65535.0f, v + static_cast<float>(8000.0 * std::exp(-r2 / 4.5)));
                }
        }
    }
    image.UpdateMinMax();
}

// The frames of one run of the benchmark program.
class TPreprocFrames
{
public:
    TPreprocFrames() : folder_("ovpreprocbench")
    {
        const TPreprocBenchSize size = BenchSize();
        width_ = size.Width;
        height_ = size.Height;
        const int32_t counts[3] = {size.Lights, std::max(2, size.Lights / 2), std::max(2, size.Lights / 2)};
        const char* prefixes[3] = {"light_", "dark_", "flat_"};
        for (int32_t kind = 0; kind < 3; ++kind)
            for (int32_t i = 0; i < counts[kind]; ++i) {
                TAImage image;
                MakePreprocFrame(kind, i, width_, height_, image);
                const std::string name = SeqName(folder_.Path(), prefixes[kind], i);
                ok_ = ok_ && image.SaveToFits(name, false);
                files_[kind].push_back(name);
            }
    }
    bool Ok() const { return ok_; }
    const std::string& Folder() const { return folder_.Path(); }
    const std::vector<std::string>& Files(int32_t kind) const { return files_[kind]; }
    int64_t FrameBytes() const { return static_cast<int64_t>(width_) * height_ * 2; }
    int64_t AllBytes() const
    {
        return FrameBytes() * static_cast<int64_t>(files_[0].size() + files_[1].size() + files_[2].size());
    }
    int64_t FramePixels() const { return static_cast<int64_t>(width_) * height_; }

private:
    TBenchTempFolder folder_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<std::string> files_[3];
    bool ok_ = true;
};

TPreprocFrames& Frames()
{
    static TPreprocFrames frames;
    return frames;
}

// The warm reading of every file into images.
void BM_PreprocRead(benchmark::State& state)
{
    if (!Frames().Ok()) return state.SkipWithError("frames not made");
    for (auto _ : state)
        for (int32_t kind = 0; kind < 3; ++kind)
            for (const std::string& name : Frames().Files(kind)) {
                TAImage image;
                if (!(OpenImageFile(name, 0, nullptr, image) & kStatusLoaded))
                    return state.SkipWithError("read");
                benchmark::DoNotOptimize(image.Main->Data);
            }
    state.SetBytesProcessed(state.iterations() * Frames().AllBytes());
}
BENCHMARK(BM_PreprocRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The calibration of one frame reads the light, the dark and the flat and
// writes the frame: four planes of floats.
void BM_PreprocCalibrationFloor(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(Frames().FramePixels());
    std::vector<float> a(n * 3, 1.0f), b(n * 3);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n * 3 * sizeof(float));
        std::memcpy(a.data(), b.data(), n * sizeof(float));
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n * 4 * sizeof(float)));
}
BENCHMARK(BM_PreprocCalibrationFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's calibration alone: dark subtraction and flat division.
void BM_PreprocCalibrateFrame(benchmark::State& state)
{
    if (!Frames().Ok()) return state.SkipWithError("frames not made");
    TPreprocSession session;
    session.Lists[kListDark] = {Frames().Files(1)[0]};
    session.Lists[kListFlat] = {Frames().Files(2)[0]};
    session.EdTempDir = Frames().Folder();
    TPreprocessor run(session);
    run.ReadSettings(0);
    if (!run.BuildSessionMasters(1)) return state.SkipWithError("masters");
    std::unique_ptr<TAImage> light = OpenImage(Frames().Files(0)[0], 0, false);
    auto frame = std::make_unique<TAImage>();
    for (auto _ : state) {
        state.PauseTiming();
        light->CopyTo(*frame);
        state.ResumeTiming();
        run.CalibrateFrame(frame);
    }
    state.SetBytesProcessed(state.iterations() * Frames().FramePixels() * 4 * 4);
}
BENCHMARK(BM_PreprocCalibrateFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmark's session over the lists of lights, darks and flats: sigma
// masters, a sigma stack, no alignment.
TPreprocSession BenchSession(const std::vector<std::string> (&lists)[3])
{
    TPreprocSession session;
    session.Lists[kListImages] = lists[0];
    session.Lists[kListDark] = lists[1];
    session.Lists[kListFlat] = lists[2];
    session.MasterMode = {0, kMasterSigma, kMasterSigma, 0, 0};
    session.ImagesMode = kImagesSigma;
    session.EdSigma = {3.0, 3.0, 3.0, 3.0, 3.0};
    session.CBRemoveNegative = false;
    session.CBMT = true;
    // With a report the run skips its closing pause.
    session.CBReport = true;
    session.EdTempDir = Frames().Folder();
    return session;
}

std::string SessionText(const TPreprocSession& session)
{
    std::vector<std::string> lines;
    session.SaveSession(lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The whole run: masters, calibration of every light, sigma stack.
void BM_PreprocRun(benchmark::State& state)
{
    if (!Frames().Ok()) return state.SkipWithError("frames not made");
    TPreprocSession session = BenchSession({Frames().Files(0), Frames().Files(1), Frames().Files(2)});
    const std::string text = SessionText(session);
    for (auto _ : state) {
        TPreprocessor run(session);
        if (run.Run(0, false, text) != 1 ||
            run.CombinedCount != static_cast<int32_t>(Frames().Files(0).size()))
            return state.SkipWithError("run");
    }
    ClearLastPreprocReport();
    state.SetBytesProcessed(state.iterations() * Frames().AllBytes());
}
BENCHMARK(BM_PreprocRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The processing alone: the same run, the same operations, over the same
// frames already open as documents (in windows of a desk without a screen),
// so no file is read. The run copies each open frame as it takes it.
void BM_PreprocProcessing(benchmark::State& state)
{
    if (!Frames().Ok()) return state.SkipWithError("frames not made");
    InitializeCommands();
    std::optional<THeadlessDesk> desk;
    desk.emplace();
    std::set<TAstroDocument*> frames;
    std::vector<std::string> lists[3];
    for (int32_t kind = 0; kind < 3; ++kind)
        for (const std::string& name : Frames().Files(kind)) {
            std::unique_ptr<TAImage> image = OpenImage(name, 0, false);
            std::unique_ptr<TAstroDocument> document =
                image ? TAstroDocument::CreateFromImage(std::move(image)) : nullptr;
            if (!document || !document->CreateView(0, false)) {
                state.SkipWithError("open frames");
                break;
            }
            document->FilePath = name;
            document->ShowView();
            frames.insert(document.get());
            lists[kind].push_back(document.release()->MakeDocumentEntry());
        }
    TPreprocSession session = BenchSession(lists);
    const std::string text = SessionText(session);
    for (auto _ : state) {
        if (frames.size() != lists[0].size() + lists[1].size() + lists[2].size()) break;
        TPreprocessor run(session);
        if (run.Run(0, false, text) != 1 || run.CombinedCount != static_cast<int32_t>(lists[0].size())) {
            state.SkipWithError("run");
            break;
        }
        // The result's window goes before the next run, outside the time.
        state.PauseTiming();
        for (int32_t i = desk->MDIChildCount() - 1; i >= 0; --i) {
            IMainChild* child = desk->MDIChild(i);
            if (child && !frames.contains(child->GetDocument())) child->Close();
        }
        PumpMessages();
        state.ResumeTiming();
    }
    ClearLastPreprocReport();
    desk.reset();
    FinalizeCommands();
    state.SetBytesProcessed(state.iterations() * Frames().AllBytes());
}
BENCHMARK(BM_PreprocProcessing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#ifdef ORVETICA_BENCH_SIRIL
// Siril: the two masters by 3/3 sigma rejection, the calibration of the
// lights with them, and the stack of the calibrated lights, as many threads,
// no normalisation anywhere.
void BM_SirilPreprocess(benchmark::State& state)
{
    if (!Frames().Ok()) return state.SkipWithError("frames not made");
    const std::string dir = Frames().Folder();
    const std::string script = dir + "/preproc.ssf";
    std::ofstream(script) << "requires 1.0.0\nsetcpu " << ThreadCount() << "\nsetext fits\ncd " << dir
                          << "\nstack dark_ rej s 3 3 -nonorm -out=" << dir << "/sir_mdark"
                          << "\nstack flat_ rej s 3 3 -nonorm -out=" << dir << "/sir_mflat"
                          << "\npreprocess light_ -dark=sir_mdark -flat=sir_mflat"
                          << "\nstack pp_light_ rej s 3 3 -nonorm -out=" << dir << "/sir_result\n";
    const std::string command = std::string(ORVETICA_BENCH_SIRIL) + " -s '" + script + "' > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("siril");
    // The calibrated copies are siril's own; they go with the run.
    for (size_t i = 0; i < Frames().Files(0).size(); ++i)
        std::filesystem::remove(SeqName(dir, "pp_light_", static_cast<int32_t>(i)));
    state.SetBytesProcessed(state.iterations() * Frames().AllBytes());
}
BENCHMARK(BM_SirilPreprocess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#endif

} // namespace
